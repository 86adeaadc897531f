#!/bin/sh
# Installs what the Windows build and its Wine run need, only what is
# missing: the mingw-w64 cross compilers (32-bit for the door, 64-bit for
# the tests under wine64), zlib built for them (for libarchive), Wine, and
# the tools that fetch and unpack Debian's source packages.
#
# 32-bit Wine (wine32 from the i386 architecture) is not installed: many
# build hosts run kernels that cannot start 32-bit programs at all, so the
# tests run as a 64-bit build under wine64 instead.
set -e

PACKAGES="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev
  googletest"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

echo "installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
