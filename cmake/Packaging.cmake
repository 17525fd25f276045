# `cpack -G DEB` in a build folder makes the Debian package ornivex_<version>_<arch>.deb from the install
# rules: the program, its .desktop entry, icons in the hicolor theme, the AppStream metainfo and
# license.txt. Its dependencies are the packages of the libraries the program links (dpkg-shlibdeps).
set(ORNIVEX_PACKAGE_MAINTAINER "${ORNIVEX_COMPANY_NAME} <support@kestral.example>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME ornivex)
set(CPACK_PACKAGE_VENDOR "${ORNIVEX_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulk URL downloader")
set(CPACK_PACKAGE_DESCRIPTION
    "Ornivex downloads every address of a list into one folder in a single run, over HTTP and HTTPS, one
after another or many at once. The list is typed, pasted, loaded from a text file or collected from a
web page; failed addresses go to an error log, and a scheduler repeats the run.")
set(CPACK_PACKAGE_CONTACT "${ORNIVEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORNIVEX_MAKER_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
