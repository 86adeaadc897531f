# Libraries that Debian ships built only for the host are built here with
# the cross compiler, from Debian's own sources:
#
#   utf8proc    the source package of the suite (apt-get source utf8proc,
#               unpacked with Debian's patches by scripts/win32-sources.sh);
#               BROVEX_UTF8PROC_SOURCE names the unpacked tree.
#   GoogleTest  the googletest package's sources in /usr/src/googletest.
#
# Neither is copied into this repository.
set(BROVEX_UTF8PROC_SOURCE "" CACHE PATH "unpacked Debian source tree of utf8proc")
if(NOT EXISTS "${BROVEX_UTF8PROC_SOURCE}/utf8proc.c")
  message(FATAL_ERROR
    "BROVEX_UTF8PROC_SOURCE must name Debian's unpacked utf8proc source "
    "(scripts/win32-sources.sh fetches it); got '${BROVEX_UTF8PROC_SOURCE}'")
endif()

enable_language(C)
# utf8proc.c includes utf8proc_data.c itself.
add_library(brovex_utf8proc STATIC ${BROVEX_UTF8PROC_SOURCE}/utf8proc.c)
target_include_directories(brovex_utf8proc SYSTEM PUBLIC ${BROVEX_UTF8PROC_SOURCE})
# Static: without it the header declares every function dllimport.
target_compile_definitions(brovex_utf8proc PUBLIC UTF8PROC_STATIC)

set(BROVEX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory(${BROVEX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
