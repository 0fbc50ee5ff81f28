# Runs at install time (cmake --install): links <prefix>/bin/dwellmark to the program in its
# program folder and writes the desktop menu entry with absolute paths under the prefix given
# then. DWELLMARK_INSTALL_DIR (the program folder, relative to the prefix) is set by the caller.
set(_prefix "${CMAKE_INSTALL_PREFIX}")
set(_program "${_prefix}/${DWELLMARK_INSTALL_DIR}/dwellmark")
set(_root "$ENV{DESTDIR}${_prefix}")

file(MAKE_DIRECTORY "${_root}/bin")
file(REMOVE "${_root}/bin/dwellmark")
# A relative link keeps working when the whole prefix is moved.
file(RELATIVE_PATH _target "${_prefix}/bin" "${_program}")
file(CREATE_LINK "${_target}" "${_root}/bin/dwellmark" SYMBOLIC)
message(STATUS "Installing: ${_root}/bin/dwellmark -> ${_target}")

# The Exec value: the program path always in double quotes with ", `, $ and \ escaped (the
# rules for arguments), then \ doubled and % doubled (the rules for string values).
set(_exec "${_program}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\"" "\\\"" _exec "${_exec}")
string(REPLACE "`" "\\`" _exec "${_exec}")
string(REPLACE "$" "\\$" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
# The icon by its theme name, so that the desktop picks the installed size that fits.
set(_entry "[Desktop Entry]
Type=Application
Name=Dwellmark
GenericName=Time Tracker
Comment=See where your time goes: time spent per window and per application
Exec=\"${_exec}\"
Icon=dwellmark
Terminal=false
Categories=Office;ProjectManagement;
Keywords=time;tracker;productivity;window;
StartupNotify=false
")
file(MAKE_DIRECTORY "${_root}/share/applications")
file(WRITE "${_root}/share/applications/dwellmark.desktop" "${_entry}")
message(STATUS "Installing: ${_root}/share/applications/dwellmark.desktop")
