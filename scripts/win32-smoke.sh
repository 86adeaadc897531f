#!/bin/sh
# A -local session of the Windows door under Wine, as a sysop trying it:
# the Windows demo builder lays out an installation with Windows paths, and
# the door runs in its node directory with keys piped in. It tags two files,
# views one through a cmd.exe viewer command (paged output) and quits;
# before that the self-check (-check) must pass on the same installation.
#
#   scripts/win32-smoke.sh BUILD     BUILD holds brovex.exe, brovex-look.exe and mkdemo.exe
set -e
build=$(cd "${1:?usage: win32-smoke.sh BUILD}" && pwd)
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
demo="$build/smoke"
rm -rf "$demo"

fail() {
  echo "win32 smoke: $*" >&2
  exit 1
}

wine "$build/mkdemo.exe" "$demo" >/dev/null || fail "mkdemo.exe failed"
# Built by the Windows program: the area paths it stored are Windows paths.
grep -aq ':\\' "$demo"/bbs/[Cc][Oo][Nn][Ff][Ii][Gg].[Rr][Aa] || fail "CONFIG.RA holds no Windows path"

cd "$demo/node1"
echo 'dir @' > brovex.ini
# The sysop's self-check finds the file base by the Windows path in CONFIG.RA.
wine "$build/brovex.exe" -check '-sys=..\bbs' >check.out 2>&1 || fail "-check: $(cat check.out)"
grep -q 'file base *[A-Z]:\\.*\\filebase\\' check.out || fail "-check: $(cat check.out)"
# The built-in viewer's program beside the door starts and is of its release.
grep -q 'look program *[A-Z]:\\.*\\brovex-look.exe (brovex-look ' check.out ||
  fail "-check: no working look program: $(cat check.out)"

# Space tags and moves down (twice); V views the selected file, Q leaves
# the pager; Q quits. The Qs wait until the viewer has ended: while it runs
# the door watches the keyboard for Esc and takes the end of its input for
# a hang-up.
status=0
{ printf '  V'; sleep 8; printf 'QQ'; } |
  wine "$build/brovex.exe" -local '-sys=..\bbs' >screen.out 2>errors.out || status=$?
[ "$status" -eq 0 ] || fail "exit code $status: $(cat errors.out)"
# Wine's own notes (lines beginning "wine:") are not the door's.
if grep -v '^wine: ' errors.out | grep -q .; then fail "standard error: $(cat errors.out)"; fi

# The caller's area with its first file, the viewer's directory listing of
# the third file in the pager, the closing sequence. (The tag counter may
# never be drawn: keys already typed are acted on before a frame is sent,
# and all of these are typed at once; taglist.ra below shows the tags.)
for want in 'MS-DOS Utilities' '4DOS602.ZIP' 'DIRMAGIC.ZIP' '143,210'; do
  grep -aqF "$want" screen.out || fail "'$want' never shown"
done
# Two tag records of 50 bytes each.
size=$(wc -c <taglist.ra)
[ "$size" -eq 100 ] || fail "taglist.ra holds $size bytes, want 100"
echo "win32 smoke: -local session under Wine passed ($(wc -c <screen.out) bytes shown)"
