#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need, and
# only those that are missing, so a second run is quick and needs no network.
set -e

# groff-base: the test that renders the manual page.
# faketime: whole-door tests run the door on a clock sped up a thousand
# times, so its minutes (the caller's time, the idle limit) pass in
# milliseconds.
# libpng-dev, libjpeg62-turbo-dev, libgif-dev: the built-in viewer's picture
# decoders.
PACKAGES="g++ cmake make pkg-config libgtest-dev libgmock-dev libutf8proc-dev libarchive-dev libvterm-dev groff-base faketime libpng-dev libjpeg62-turbo-dev libgif-dev"
# `install-deps.sh fuzz`: also the compiler and runtime of the libFuzzer
# build. Clang 19, because older clang cannot compile GCC 12's <expected>.
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES="$PACKAGES clang-19 libclang-rt-19-dev"
fi
# `install-deps.sh dist`: what `make dist` needs besides the builds: CPack
# finds the package's dependencies with dpkg-shlibdeps (dpkg-dev), which it
# runs only on files `file` calls ELF; lintian checks the package.
if [ "${1:-}" = "dist" ]; then
  PACKAGES="$PACKAGES dpkg-dev file lintian"
fi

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
