#!/bin/sh
# Checks that a built brovex.exe or brovex-look.exe is what a sysop can
# copy onto a Windows machine: a 32-bit console program that needs no DLL
# besides the system's own (the C++ runtime and threads linked in).
set -e
exe=${1:?usage: win32-check-exe.sh PROGRAM.exe}
dump=$(i686-w64-mingw32-objdump -p "$exe")

echo "$dump" | grep -q "file format pei-i386" && echo "$dump" | grep -q "(PE32)" ||
  { echo "$exe: not a 32-bit x86 program" >&2; exit 1; }
echo "$dump" | grep -q "^Subsystem.*(Windows CUI)" ||
  { echo "$exe: not a console program" >&2; exit 1; }

# Every DLL it imports must come with Windows.
bad=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' |
  grep -v -x -e kernel32.dll -e msvcrt.dll -e ws2_32.dll -e shell32.dll -e user32.dll \
    -e advapi32.dll || true)
if [ -n "$bad" ]; then
  echo "$exe: needs DLLs that Windows does not ship:" $bad >&2
  exit 1
fi
echo "$exe: 32-bit console program, system DLLs only ($(wc -c <"$exe") bytes)"
