#!/bin/sh
# Makes the Wine prefix the Windows tests run in, once, before they start:
# a fresh prefix takes Wine tens of seconds to set up, which would otherwise
# fall on the first test and on every test started beside it.
set -e
prefix=${1:?usage: wine-prefix.sh DIR}
[ -f "$prefix/system.reg" ] && exit 0
mkdir -p "$prefix"
WINEPREFIX=$(cd "$prefix" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  wine wineboot -i >/dev/null 2>&1
