# The door as EleBBS on Windows runs it: a 32-bit console program, cross-built
# with Debian's mingw-w64 (g++-mingw-w64-i686-posix).
set(BROVEX_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
