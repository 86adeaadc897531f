# Libraries that Debian ships built only for the host are built here with
# the cross compiler, from Debian's own sources:
#
#   utf8proc    the source package of the suite (apt-get source utf8proc,
#               unpacked with Debian's patches by scripts/win32-sources.sh);
#               BROVEX_UTF8PROC_SOURCE names the unpacked tree.
#   libarchive  the same way (BROVEX_LIBARCHIVE_SOURCE), built through its
#               own CMake files with zlib from libz-mingw-w64-dev and
#               nothing else: Debian ships no bzip2 or xz for mingw-w64.
#   libpng, libjpeg-turbo, giflib
#               the look program's picture decoders, from their source
#               packages the same way (BROVEX_LIBPNG_SOURCE,
#               BROVEX_LIBJPEG_SOURCE, BROVEX_GIFLIB_SOURCE); below, each as
#               its own build would make it, static.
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

# Each picture library's unpacked Debian source tree, checked as the others.
# By default the one beside libarchive's, where scripts/win32-sources.sh
# puts it, so that a build directory configured before they were needed
# finds them too.
get_filename_component(BROVEX_WIN_SOURCES ${BROVEX_LIBARCHIVE_SOURCE} DIRECTORY)
foreach(lib LIBPNG:libpng1.6:png.h LIBJPEG:libjpeg-turbo:jpeglib.h GIFLIB:giflib:gif_lib.h)
  string(REPLACE ":" ";" lib ${lib})
  list(GET lib 0 name)
  list(GET lib 1 package)
  list(GET lib 2 mark)
  set(BROVEX_${name}_SOURCE ${BROVEX_WIN_SOURCES}/${package} CACHE PATH
      "unpacked Debian source tree of ${package}")
  if(NOT EXISTS "${BROVEX_${name}_SOURCE}/${mark}")
    message(FATAL_ERROR
      "BROVEX_${name}_SOURCE must name Debian's unpacked ${name} source "
      "(scripts/win32-sources.sh fetches it); got '${BROVEX_${name}_SOURCE}'")
  endif()
endforeach()

# libpng: its library sources, with the build-time configuration libpng
# ships ready-made (its own CMake files make the same one with awk, and
# add programs and tests the door does not need). zlib as libarchive's.
set(BROVEX_LIBPNG_FILES png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil
    pngset pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM BROVEX_LIBPNG_FILES PREPEND ${BROVEX_LIBPNG_SOURCE}/)
list(TRANSFORM BROVEX_LIBPNG_FILES APPEND .c)
configure_file(${BROVEX_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt
               ${CMAKE_BINARY_DIR}/libpng/pnglibconf.h COPYONLY)
add_library(brovex_libpng STATIC ${BROVEX_LIBPNG_FILES})
target_include_directories(brovex_libpng SYSTEM PUBLIC ${BROVEX_LIBPNG_SOURCE}
                           ${CMAKE_BINARY_DIR}/libpng)
target_link_libraries(brovex_libpng PUBLIC ${ZLIB_LIBRARY})
target_include_directories(brovex_libpng PRIVATE ${ZLIB_INCLUDE_DIR})

# giflib: a handful of C files its Makefile compiles as they are.
set(BROVEX_GIFLIB_FILES dgif_lib egif_lib gifalloc gif_err gif_font gif_hash
    openbsd-reallocarray quantize)
list(TRANSFORM BROVEX_GIFLIB_FILES PREPEND ${BROVEX_GIFLIB_SOURCE}/)
list(TRANSFORM BROVEX_GIFLIB_FILES APPEND .c)
add_library(brovex_giflib STATIC ${BROVEX_GIFLIB_FILES})
target_include_directories(brovex_giflib SYSTEM PUBLIC ${BROVEX_GIFLIB_SOURCE})

# libjpeg-turbo: through its own CMake files, which write its
# configuration headers for the target, as a build of its own with this
# toolchain (it expects to be the top project). The static library only:
# no TurboJPEG API, no programs, and no SIMD code, whose assembly needs
# nasm; the plain C decoder has the scaled decoding the look uses.
include(ExternalProject)
set(BROVEX_LIBJPEG_BUILD ${CMAKE_BINARY_DIR}/libjpeg-turbo)
get_filename_component(BROVEX_TOOLCHAIN ${CMAKE_TOOLCHAIN_FILE} ABSOLUTE BASE_DIR
                       ${CMAKE_SOURCE_DIR})
ExternalProject_Add(brovex_libjpeg_build
  SOURCE_DIR ${BROVEX_LIBJPEG_SOURCE}
  BINARY_DIR ${BROVEX_LIBJPEG_BUILD}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${BROVEX_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
             -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
             -DWITH_JAVA=OFF -DCMAKE_INSTALL_PREFIX=${BROVEX_LIBJPEG_BUILD}/unused
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${BROVEX_LIBJPEG_BUILD} --target jpeg-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${BROVEX_LIBJPEG_BUILD}/libjpeg.a
  EXCLUDE_FROM_ALL ON)
# An imported target's directories must exist when CMake reads them.
file(MAKE_DIRECTORY ${BROVEX_LIBJPEG_BUILD})
add_library(brovex_libjpeg STATIC IMPORTED)
set_target_properties(brovex_libjpeg PROPERTIES
  IMPORTED_LOCATION ${BROVEX_LIBJPEG_BUILD}/libjpeg.a
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${BROVEX_LIBJPEG_SOURCE};${BROVEX_LIBJPEG_BUILD}"
  INTERFACE_INCLUDE_DIRECTORIES "${BROVEX_LIBJPEG_SOURCE};${BROVEX_LIBJPEG_BUILD}")
add_dependencies(brovex_libjpeg brovex_libjpeg_build)

set(BROVEX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# SYSTEM: its headers are not held to our warning flags.
add_subdirectory(${BROVEX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
