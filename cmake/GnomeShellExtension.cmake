# Dwellmark's GNOME Shell extension in both forms, built from one source
# (platform/gnome/extension/windows.js): the `imports` form for GNOME 43 and 44 and the ES
# module form for GNOME 45 and later, each a finished extension folder under
# <program folder>/gnome-shell/<first version>/<uuid>/. cmake --install puts the form that the
# installed GNOME Shell loads (the module form when there is none) into
# <prefix>/share/gnome-shell/extensions/<uuid>/.
# The extension answers only the program named in its file `trusted-programs`: the build's
# program in the build's forms, the installed program in the installed one. The file is written
# by whoever writes the extension itself, so it is no easier to change than the extension's code.
set(DWELLMARK_GNOME_EXTENSION_SOURCE ${PROJECT_SOURCE_DIR}/platform/gnome/extension)
set(DWELLMARK_GNOME_EXTENSION_BUILD ${DWELLMARK_PROGRAM_DIR}/gnome-shell)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${DWELLMARK_GNOME_EXTENSION_SOURCE}/windows.js)
file(READ ${DWELLMARK_GNOME_EXTENSION_SOURCE}/windows.js DWELLMARK_WINDOWS_JS)
foreach(form imports module)
  if(form STREQUAL "imports")
    set(first_version 43)
    set(DWELLMARK_GNOME_SHELL_VERSIONS "\"43\", \"44\"")
  else()
    set(first_version 45)
    set(DWELLMARK_GNOME_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\", \"49\"")
  endif()
  set(folder ${DWELLMARK_GNOME_EXTENSION_BUILD}/${first_version}/${DWELLMARK_GNOME_EXTENSION_UUID})
  configure_file(${DWELLMARK_GNOME_EXTENSION_SOURCE}/extension-${form}.js.in
                 ${folder}/extension.js @ONLY)
  configure_file(${DWELLMARK_GNOME_EXTENSION_SOURCE}/metadata.json.in ${folder}/metadata.json @ONLY)
  file(CONFIGURE OUTPUT ${folder}/trusted-programs CONTENT "${DWELLMARK_PROGRAM_DIR}/dwellmark\n")
endforeach()

install(CODE "
  set(uuid \"${DWELLMARK_GNOME_EXTENSION_UUID}\")
  set(forms \"${DWELLMARK_GNOME_EXTENSION_BUILD}\")
  set(form 45)
  execute_process(COMMAND gnome-shell --version OUTPUT_VARIABLE shell_version
                  ERROR_QUIET RESULT_VARIABLE shell_missing)
  if(shell_missing EQUAL 0 AND shell_version MATCHES \"([0-9]+)\\\\.\")
    if(CMAKE_MATCH_1 LESS 45)
      set(form 43)
    endif()
  endif()
  set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/gnome-shell/extensions/\${uuid}\")
  message(STATUS \"Installing the GNOME Shell extension (GNOME \${form} form): \${target}\")
  file(REMOVE_RECURSE \"\${target}\")
  file(COPY \"\${forms}/\${form}/\${uuid}/\" DESTINATION \"\${target}\")
  file(WRITE \"\${target}/trusted-programs\"
       \"\${CMAKE_INSTALL_PREFIX}/${DWELLMARK_INSTALL_DIR}/dwellmark\\n\")
")
