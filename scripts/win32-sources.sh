#!/bin/sh
# Fetches and unpacks Debian's source package of utf8proc into DIR/utf8proc
# for the Windows build (Debian ships the library built for the host only).
# The version is the one of the installed libutf8proc-dev, so both builds
# use the same code. apt checks the download against the suite's signed
# index; deb-src entries for the Debian archive are enabled when missing.
#
#   scripts/win32-sources.sh DIR      prints DIR/utf8proc
set -e

dir=${1:?usage: win32-sources.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if [ -f "$dir/utf8proc/utf8proc.c" ]; then
  echo "$dir/utf8proc"
  exit 0
fi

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

version=$(dpkg-query -W -f='${source:Version}' libutf8proc-dev 2>/dev/null || true)
pkg=utf8proc${version:+=$version}

work=$(mktemp -d "$dir/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
if ! apt-get source --download-only -q "$pkg" >&2 2>"$work/err"; then
  if grep -q "deb-src" "$work/err"; then
    enable_deb_src
    apt-get source --download-only -q "$pkg" >&2
  else
    cat "$work/err" >&2
    exit 1
  fi
fi
# Unpacks the upstream tarball and applies Debian's patches.
dpkg-source -x utf8proc_*.dsc tree >&2
rm -rf "$dir/utf8proc"
mv tree "$dir/utf8proc"
echo "$dir/utf8proc"
