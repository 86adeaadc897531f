# What a sysop gets: `make install` (the door and its look program, their
# manual pages, the README and a sample brovex.ini), and the Debian package CPack makes of the same
# install rules. The archives for file areas are put together by
# scripts/dist.sh from what is made here.
include(GNUInstallDirs)

# Texts that name the version or differ per platform, filled in once at
# configure time: the manual page, the sample settings for Linux and for
# Windows, and FILE_ID.DIZ.
set(BROVEX_DOCS ${CMAKE_BINARY_DIR}/docs)
configure_file(docs/brovex.1 ${BROVEX_DOCS}/brovex.1 @ONLY)
configure_file(docs/brovex-look.1 ${BROVEX_DOCS}/brovex-look.1 @ONLY)
configure_file(docs/file_id.diz.in ${BROVEX_DOCS}/FILE_ID.DIZ @ONLY)
configure_file(docs/brovex.txt.in ${BROVEX_DOCS}/BROVEX.TXT @ONLY)
set(VIEWER "unzip -l \"@\"")
set(SHELL "/bin/sh -c")
set(SYSPATH "/srv/elebbs")
set(LOGPATH "../brovex.log")
configure_file(docs/brovex.ini.in ${BROVEX_DOCS}/brovex.ini.sample @ONLY)
# Windows 10 and later ship tar.exe, which lists zip archives too.
set(VIEWER "tar -tvf \"@\"")
set(SHELL "cmd.exe /C")
set(SYSPATH "C:\\ELE")
set(LOGPATH "..\\BROVEX.LOG")
configure_file(docs/brovex.ini.in ${BROVEX_DOCS}/BROVEX.INI @ONLY)

if(WIN32)
  return()
endif()

# Debian keeps manual pages compressed, without a time stamp in the header
# (-n), so the package is the same from one build to the next.
set(BROVEX_MANPAGES_GZ "")
foreach(page brovex.1 brovex-look.1)
  add_custom_command(
    OUTPUT ${BROVEX_DOCS}/${page}.gz
    COMMAND gzip -9n -c ${BROVEX_DOCS}/${page} > ${BROVEX_DOCS}/${page}.gz
    DEPENDS ${BROVEX_DOCS}/${page}
    VERBATIM)
  list(APPEND BROVEX_MANPAGES_GZ ${BROVEX_DOCS}/${page}.gz)
endforeach()
# The changelog, in Debian's format: a package that is its own upstream
# carries it as changelog.gz.
add_custom_command(
  OUTPUT ${BROVEX_DOCS}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/docs/changelog > ${BROVEX_DOCS}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/changelog
  VERBATIM)
add_custom_target(brovex_manpage ALL DEPENDS ${BROVEX_MANPAGES_GZ} ${BROVEX_DOCS}/changelog.gz)

# The door finds its built-in viewer in its own directory.
install(TARGETS brovex brovex-look RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BROVEX_MANPAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${BROVEX_DOCS}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${BROVEX_DOCS}/brovex.ini.sample DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        RENAME brovex.ini)

# The Debian package: brovex_VERSION_amd64.deb, the door and brovex-look in /usr/bin.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brovex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen file-area browser door for EleBBS")
set(CPACK_PACKAGE_DESCRIPTION
    "brovex is a door for the EleBBS bulletin board system. The BBS starts it
for one caller, with the caller's telnet connection on an inherited socket
or on standard input and output; it shows the caller's file area on a
framed CP437/ANSI screen, lets the caller tag files for download, search
by age, keyword or file name over the areas, and view a file through the
sysop's viewer command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A placeholder until the project names its maintainer; docs/changelog's
# sign-off line names the same.
set(BROVEX_MAINTAINER "brovex maintainers <brovex@example.org>"
    CACHE STRING "the Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${BROVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the shared libraries the door links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
