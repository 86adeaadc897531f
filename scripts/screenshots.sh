#!/bin/sh
# Refreshes the README's pictures of the door: real frames of build/brovex
# on the demo installation (the browser, a search listing, the help screen,
# the pager, and ANSI art and a picture drawn by the built-in viewer),
# captured through a terminal emulator by build/screenshots
# as ANSI files and rendered with a CP437 font by ansilove (-i: a bright
# background is drawn as iCE art has it). Writes
# docs/screens/NAME.ans and docs/screens/NAME.png.
#
#   sh scripts/screenshots.sh
set -e
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}

make build

if ! command -v ansilove >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends ansilove
fi

# A short fixed path: it shows in the pager's title.
work=${TMPDIR:-/tmp}/brovex-demo
rm -rf "$work"
"$BUILD/mkdemo" "$work" >/dev/null
cp scripts/demo-view.sh "$work/view.sh"
"$BUILD/screenshots" "$work" "$work/ans" 'sh ../view.sh "@"' >/dev/null

mkdir -p docs/screens
for f in "$work"/ans/*.ans; do
  name=$(basename "$f" .ans)
  cp "$f" "docs/screens/$name.ans"
  ansilove -q -i -o "docs/screens/$name.png" "$f" >/dev/null
  echo "docs/screens/$name.png"
done
rm -rf "$work"
