# Libraries that Debian ships built only for the host are built here with
# the cross compiler, from Debian's own sources:
#
#   utf8proc    the source package of the suite (apt-get source utf8proc,
#               unpacked with Debian's patches by scripts/win32-sources.sh);
#               BROVEX_UTF8PROC_SOURCE names the unpacked tree.
#   libarchive  the same way (BROVEX_LIBARCHIVE_SOURCE), built through its
#               own CMake files with zlib from libz-mingw-w64-dev and
#               nothing else: Debian ships no bzip2 or xz for mingw-w64.
#   GoogleTest  the googletest package's sources in /usr/src/googletest.
#
# None is copied into this repository.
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

set(BROVEX_LIBARCHIVE_SOURCE "" CACHE PATH "unpacked Debian source tree of libarchive")
if(NOT EXISTS "${BROVEX_LIBARCHIVE_SOURCE}/libarchive/archive.h")
  message(FATAL_ERROR
    "BROVEX_LIBARCHIVE_SOURCE must name Debian's unpacked libarchive source "
    "(scripts/win32-sources.sh fetches it); got '${BROVEX_LIBARCHIVE_SOURCE}'")
endif()
# The static zlib: the door is one .exe that needs no DLL of its own.
set(ZLIB_INCLUDE_DIR /usr/${BROVEX_MINGW_TRIPLE}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY /usr/${BROVEX_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "" FORCE)
# Only the reading library: no programs, tests or install rules, and no
# library but zlib (the formats the door lists need no other, and no
# crypto: encrypted members are listed, not opened).
foreach(opt ENABLE_MBEDTLS ENABLE_NETTLE ENABLE_OPENSSL ENABLE_LIBB2 ENABLE_LZ4 ENABLE_LZO
        ENABLE_LZMA ENABLE_ZSTD ENABLE_BZip2 ENABLE_LIBXML2 ENABLE_EXPAT ENABLE_PCREPOSIX
        ENABLE_LIBGCC ENABLE_CNG ENABLE_TAR ENABLE_CPIO ENABLE_CAT ENABLE_XATTR ENABLE_ACL
        ENABLE_ICONV ENABLE_TEST ENABLE_INSTALL ENABLE_WERROR)
  set(${opt} OFF CACHE BOOL "" FORCE)
endforeach()
set(ENABLE_ZLIB ON CACHE BOOL "" FORCE)
# Regular expressions serve only tar's name substitution and mtree.
set(POSIX_REGEX_LIB NONE CACHE STRING "" FORCE)
add_subdirectory(${BROVEX_LIBARCHIVE_SOURCE} ${CMAKE_BINARY_DIR}/libarchive EXCLUDE_FROM_ALL
                 SYSTEM)
add_library(brovex_libarchive INTERFACE)
target_link_libraries(brovex_libarchive INTERFACE archive_static)
target_include_directories(brovex_libarchive SYSTEM INTERFACE
                           ${BROVEX_LIBARCHIVE_SOURCE}/libarchive)
# Static: without it the header declares every function dllimport.
target_compile_definitions(brovex_libarchive INTERFACE LIBARCHIVE_STATIC)

set(BROVEX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory(${BROVEX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
