# The AppStream description of the program and the Debian package that scripts/package builds
# with CPack: the program folder under /usr/lib/dwellmark/, the link /usr/bin/dwellmark, the
# menu entry, the icons and the metainfo, as cmake --install lays them out under /usr, with the
# copyright, changelog and manual page Debian asks for.
set(DWELLMARK_APPSTREAM_ID org.example.dwellmark)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${DWELLMARK_APPSTREAM_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${DWELLMARK_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${DWELLMARK_APPSTREAM_ID}.metainfo.xml
        DESTINATION share/metainfo)

# Packing installs what the build made; it must not first build every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dwellmark)
set(CPACK_PACKAGE_VENDOR "The Dwellmark developers")
set(CPACK_PACKAGE_CONTACT "The Dwellmark developers <dwellmark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time tracker: time spent per window and application")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Lines of at most 80 characters: dpkg and apt show them as they are.
set(CPACK_PACKAGE_DESCRIPTION "Dwellmark samples the window in front every 3 seconds and shows where
your day went, per window and per application. Point rules mark windows as
productive or not.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DWELLMARK_PRODUCT_URL}/dwellmark")
# The install script writes the menu entry with the final prefix, so CPack must stage through
# DESTDIR rather than by changing the prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries come from the binary (dpkg-shlibdeps); the sounds play through Qt's GStreamer
# backend, which loads these plugins at run time only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# The condensed face closest to the design font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
# Stripped, as Debian ships programs.
set(CPACK_STRIP_FILES ON)

# What Debian asks of every package but a user's own install does not need: the machine-readable
# copyright, the changelog and the manual page, gzipped as dpkg expects, and the GNOME Shell
# extension in the form of the GNOME this Debian release ships. They are added to the staged
# tree just before it is packed, so `cmake --install` leaves them out.
# The version is the release date; the changelog gives it in the form dpkg reads.
execute_process(COMMAND date -u -R -d
                        "${PROJECT_VERSION_MAJOR}-${PROJECT_VERSION_MINOR}-${PROJECT_VERSION_PATCH}"
                OUTPUT_VARIABLE DWELLMARK_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(DWELLMARK_PACKAGE_FILES ${PROJECT_BINARY_DIR}/package-files)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${DWELLMARK_PACKAGE_FILES}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${DWELLMARK_PACKAGE_FILES}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/dwellmark.1 ${DWELLMARK_PACKAGE_FILES}/dwellmark.1 COPYONLY)
set(DWELLMARK_GNOME_EXTENSION_FORMS ${PROJECT_BINARY_DIR}/dwellmark/gnome-shell)
configure_file(${PROJECT_SOURCE_DIR}/packaging/StagePackageFiles.cmake.in
               ${DWELLMARK_PACKAGE_FILES}/StagePackageFiles.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${DWELLMARK_PACKAGE_FILES}/StagePackageFiles.cmake)
# CPack counts directories by their byte size; dpkg's own figure replaces it.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/SetInstalledSize.cmake)
include(CPack)
