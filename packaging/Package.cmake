# The Debian package, made by CPack's DEB generator from the install rules of
# the build (cpack -G DEB in the build folder; scripts/package.sh). Why CPack
# and not debian/ with dpkg-buildpackage: docs/packaging.md.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pictaro developers")
set(CPACK_PACKAGE_CONTACT "Pictaro developers <${PICTARO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture grabber for web sites")
# The summary is the first line; this the rest.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pictaro follows the links of a web page and of the pages it leads to, within\n"
  "three limits (link levels, pages, pictures), has its download manager fetch\n"
  "every picture into a project folder, and shows that folder as thumbnails.\n"
  "\n"
  "The package holds the program with its help page, the download manager\n"
  "morvane (also as a systemd user service), the tool pictaro-probe, which shows\n"
  "why a link is or is not taken, regtool, and the product's web site with a\n"
  "sample gallery, served on this computer.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the binaries link (dpkg-shlibdeps), and what
# they load at run time: Qt's window system plugins; pictures in more formats,
# the desktop's opener and the certificate authorities of https are welcome.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, xdg-utils, ca-certificates")
# Installed with the prefix /usr into a staging folder (DESTDIR), so that what
# is generated at install time (the menu entry, the services) names the
# installed paths.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
