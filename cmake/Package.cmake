# The AppStream description of the program and the Debian package that scripts/package builds
# with CPack: the program folder under /usr/lib/dwellmark/, the link /usr/bin/dwellmark, the
# menu entry, the icons and the metainfo, as cmake --install lays them out under /usr.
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
set(CPACK_PACKAGE_DESCRIPTION
    "Dwellmark samples the window in front every 3 seconds and shows where your day went, \
per window and per application. Point rules mark windows as productive or not.")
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
include(CPack)
