#!/bin/sh
# Fetches and unpacks Debian's source packages of utf8proc and libarchive,
# and of the picture decoders libpng, libjpeg-turbo and giflib, into
# DIR/<source package> for the Windows build (Debian ships these libraries
# built for the host only). The versions are those of the installed -dev
# packages, so both builds use the same code. apt checks the download against the suite's signed index; deb-src
# entries for the Debian archive are enabled when missing.
#
#   scripts/win32-sources.sh DIR      prints each unpacked tree
set -e

dir=${1:?usage: win32-sources.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The deb-src twin of every Debian archive entry already configured.
enable_deb_src() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/brovex-deb-src.sources >/dev/null
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
    sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list |
      $SUDO tee /etc/apt/sources.list.d/brovex-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -q >&2
}

# download SOURCE-PACKAGE VERSION: the installed -dev package's version
# first; when the archive no longer has it, or a mirror lacks a security
# update's files, the other releases of the suite the archive offers
# (newest first), since any of them builds the same library.
download() {
  if apt-get source --download-only -q "$1${2:+=$2}" >&2; then return 0; fi
  rm -f ./*.dsc ./*.tar.* ./*.diff.gz
  for v in $(apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V); do
    [ "$v" = "$2" ] && continue
    if apt-get source --download-only -q "$1=$v" >&2; then return 0; fi
    rm -f ./*.dsc ./*.tar.* ./*.diff.gz
  done
  return 1
}

# fetch SOURCE-PACKAGE DEV-PACKAGE FILE-THAT-SHOWS-IT-IS-THERE
fetch() {
  src=$1 dev=$2 mark=$3
  if [ -f "$dir/$src/$mark" ]; then
    echo "$dir/$src"
    return 0
  fi
  version=$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)
  work=$(mktemp -d "$dir/fetch.XXXXXX")
  (
    cd "$work"
    if ! download "$src" "$version" 2>"$work/err"; then
      if grep -q "deb-src" "$work/err"; then
        enable_deb_src
        download "$src" "$version"
      else
        cat "$work/err" >&2
        exit 1
      fi
    fi
    # Unpacks the upstream tarball and applies Debian's patches.
    dpkg-source -x "${src}"_*.dsc tree >&2
    rm -rf "${dir:?}/$src"
    mv tree "$dir/$src"
  ) || { rm -rf "$work"; exit 1; }
  rm -rf "$work"
  echo "$dir/$src"
}

fetch utf8proc libutf8proc-dev utf8proc.c
fetch libarchive libarchive-dev libarchive/archive.h
fetch libpng1.6 libpng-dev png.h
fetch libjpeg-turbo libjpeg62-turbo-dev jpeglib.h
fetch giflib libgif-dev gif_lib.h
