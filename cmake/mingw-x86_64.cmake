# A 64-bit build of the same sources, for running the tests under wine64 on
# hosts whose kernel cannot start 32-bit programs (and so cannot run 32-bit
# Wine). The door itself ships as the 32-bit build.
set(BROVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
