# Shared by the mingw-w64 toolchain files; BROVEX_MINGW_TRIPLE names the
# target.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix variants: their libstdc++ has std::mutex and std::this_thread,
# which the win32 thread model of GCC 12 lacks.
set(CMAKE_C_COMPILER ${BROVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BROVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BROVEX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BROVEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A sysop copies one .exe into a directory: the C++ runtime, libgcc and
# winpthreads go inside it, so it needs nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine, in a prefix of the build's own so that nothing in
# the user's ~/.wine is touched, without its debug chatter and without the
# Mono and Gecko installers a fresh prefix would otherwise offer.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= wine)
