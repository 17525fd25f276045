# `cpack -G DEB` in a build folder makes the Debian package ornivex_<version>-1_<arch>.deb from the
# install rules: the program (stripped), its .desktop entry, icons in the hicolor theme, the AppStream
# metainfo, license.txt, the man page, the bash and zsh completions, the copyright file and the
# changelog. Its dependencies are the packages of the libraries the program links (dpkg-shlibdeps).
# tests/package runs lintian on it.
set(ORNIVEX_PACKAGE_MAINTAINER "${ORNIVEX_COMPANY_NAME} <support@kestral.example>" CACHE STRING
    "The Maintainer field of the Debian package")

# What a Debian package carries beside the program: the copyright file (machine-readable, from
# license.txt), a changelog and the man page, compressed as policy asks (gzip -9n: no name, no time, so
# that the package is the same on every build). The man page comes with any install.
set(ornivex_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(ornivex_packaged ${PROJECT_BINARY_DIR}/packaging)
set(ornivex_docdir ${CMAKE_INSTALL_DATADIR}/doc/ornivex)

# The license as a copyright field's text: every line indented by one space, an empty one as " .".
file(READ ${PROJECT_SOURCE_DIR}/license.txt ORNIVEX_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/license.txt)
string(REGEX REPLACE "\n+$" "" ORNIVEX_LICENSE_TEXT "${ORNIVEX_LICENSE_TEXT}")
string(REPLACE "\n" "\n " ORNIVEX_LICENSE_TEXT " ${ORNIVEX_LICENSE_TEXT}")
# Twice, for empty lines that follow each other.
string(REPLACE "\n \n" "\n .\n" ORNIVEX_LICENSE_TEXT "${ORNIVEX_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" ORNIVEX_LICENSE_TEXT "${ORNIVEX_LICENSE_TEXT}")
configure_file(${ornivex_packaging}/copyright.in ${ornivex_packaged}/copyright @ONLY)

# The package's own revision of the program's version: the first packaging of a version is -1. A
# package with a revision is not a native one, so its changelog is changelog.Debian.gz.
set(ORNIVEX_DEBIAN_RELEASE 1)
set(ORNIVEX_DEBIAN_VERSION "${PROJECT_VERSION}-${ORNIVEX_DEBIAN_RELEASE}")
# The build's time, or SOURCE_DATE_EPOCH when it is set (reproducible builds).
string(TIMESTAMP ORNIVEX_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${ornivex_packaging}/changelog.Debian.in ${ornivex_packaged}/changelog.Debian @ONLY)
configure_file(${ornivex_packaging}/ornivex.1.in ${ornivex_packaged}/ornivex.1 @ONLY)

find_program(ORNIVEX_GZIP gzip REQUIRED)
foreach(file changelog.Debian ornivex.1)
    add_custom_command(OUTPUT ${ornivex_packaged}/${file}.gz
        COMMAND ${ORNIVEX_GZIP} -9nf -k ${ornivex_packaged}/${file}
        DEPENDS ${ornivex_packaged}/${file}
        VERBATIM)
endforeach()
add_custom_target(ornivex_packaged_docs ALL
    DEPENDS ${ornivex_packaged}/changelog.Debian.gz ${ornivex_packaged}/ornivex.1.gz)
install(FILES ${ornivex_packaged}/ornivex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ornivex_packaged}/copyright ${ornivex_packaged}/changelog.Debian.gz
    DESTINATION ${ornivex_docdir})
# The shells' completions, where bash-completion and zsh look for them (tests/package checks that they
# name every flag of --help).
install(FILES ${ornivex_packaging}/ornivex.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ornivex)
install(FILES ${ornivex_packaging}/_ornivex DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

set(CPACK_PACKAGE_NAME ornivex)
set(CPACK_PACKAGE_VENDOR "${ORNIVEX_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulk URL downloader")
# Lines of the extended description stay within 80 characters, as policy asks.
set(CPACK_PACKAGE_DESCRIPTION
    "Ornivex downloads every address of a list into one folder in a single run,
over HTTP and HTTPS, one after another or many at once. The list is typed,
pasted, loaded from a text file or collected from a web page; failed addresses
go to an error log, and a scheduler repeats the run.")
set(CPACK_PACKAGE_CONTACT "${ORNIVEX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders as policy asks (0755), whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORNIVEX_DEBIAN_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ORNIVEX_MAKER_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n) # Qt's standard dialogs in the user's language
include(CPack)
