#!/bin/sh
# Unpacks each archive of `make dist` and checks what a sysop would find in
# it: the right files, texts in the form file areas expect, a door and a look
# program that run (`brovex -version` and `brovex-look -version` from the
# unpacked Linux archive and from the unpacked package), the package's
# dependencies; then prints what lintian still says
# of the package. Usage: dist-check.sh DIST VERSION
set -e
DIST=$1
VERSION=$2
export LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "dist-check: $*" >&2; fails=$((fails + 1)); }
ok() { echo "dist-check: ok: $*"; }

# A program's -version: "NAME VERSION", with "+g<commit>" from a checkout;
# NAME is the program's file name (brovex, brovex-look).
check_version() {
  name=$(basename "$1")
  out=$("$1" -version) || { fail "$1 -version exited $?"; return; }
  case "$out" in
    "$name $VERSION" | "$name $VERSION+g"*) ok "$2: $out" ;;
    *) fail "$2: $name -version printed '$out'" ;;
  esac
}

# The same list of names, in any order.
same_list() {
  printf '%s\n' $1 | sort > "$tmp/want"
  printf '%s\n' $2 | sort > "$tmp/got"
  cmp -s "$tmp/want" "$tmp/got"
}

# --- Linux archive
tgz="$DIST/brovex-$VERSION-linux-x86_64.tar.gz"
top="brovex-$VERSION"
if [ ! -f "$tgz" ]; then
  fail "missing $tgz"
else
  mkdir "$tmp/linux"
  tar -C "$tmp/linux" -xzf "$tgz"
  want="$top/ $top/brovex $top/brovex-look $top/brovex.ini.sample $top/README.md $top/brovex.1
        $top/brovex-look.1"
  if same_list "$want" "$(tar -tzf "$tgz")"; then ok "$tgz holds $(echo $want)"; else
    fail "$tgz holds: $(tar -tzf "$tgz" | tr '\n' ' ')"
  fi
  check_version "$tmp/linux/$top/brovex" "$tgz"
  check_version "$tmp/linux/$top/brovex-look" "$tgz"
fi

# --- Windows archive
zip="$DIST/brovex-$VERSION-win32.zip"
if [ ! -f "$zip" ]; then
  fail "missing $zip"
else
  mkdir "$tmp/win32"
  (cd "$tmp/win32" && cmake -E tar xf "$(cd "$OLDPWD" && pwd)/$zip")
  got=$(cd "$tmp/win32" && ls)
  if same_list "BROVEX.EXE BROVEX-LOOK.EXE BROVEX.INI BROVEX.TXT FILE_ID.DIZ" "$got"; then
    ok "$zip holds $(echo $got)"
  else
    fail "$zip holds: $(echo $got)"
  fi
  w="$tmp/win32"
  # A PE file ("MZ", then at the offset in bytes 60-63 "PE\0\0") whose
  # machine field says i386 (4C 01).
  for exe in BROVEX.EXE BROVEX-LOOK.EXE; do
    pe=$(od -An -tu4 -j60 -N4 "$w/$exe" | tr -d ' ')
    sig=$(od -An -tx1 -j"${pe:-0}" -N6 "$w/$exe" | tr -d ' \n')
    if [ "$(head -c2 "$w/$exe")" = "MZ" ] && [ "$sig" = "504500004c01" ]; then
      ok "$exe is a 32-bit Windows program"
    else
      fail "$exe is not a 32-bit (i386) Windows program"
    fi
  done
  for f in BROVEX.INI BROVEX.TXT FILE_ID.DIZ; do
    # Every line ends in CR LF, the last one too.
    if [ -n "$(tail -c2 "$w/$f" | od -An -tx1 | tr -d ' \n' | grep -v '^0d0a$')" ] ||
       awk '!/\r$/ { bad = 1 } END { exit !bad }' "$w/$f"; then
      fail "$f: a line does not end in CR LF"
    else
      ok "$f: CR LF line ends"
    fi
    # CP437, not UTF-8: no byte of a UTF-8 sequence for the box characters
    # (E2), and the CP437 ones where the source has them.
    if od -An -tx1 "$w/$f" | grep -q 'e2'; then fail "$f holds UTF-8 (byte E2)"; fi
  done
  if od -An -tx1 "$w/BROVEX.TXT" | grep -q 'cd' && od -An -tx1 "$w/FILE_ID.DIZ" | grep -q 'c4'; then
    ok "BROVEX.TXT and FILE_ID.DIZ in CP437"
  else
    fail "BROVEX.TXT or FILE_ID.DIZ lacks its CP437 line characters"
  fi
  lines=$(awk 'END { print NR }' "$w/FILE_ID.DIZ")
  widest=$(awk '{ sub(/\r$/, ""); if (length($0) > w) w = length($0) } END { print w + 0 }' "$w/FILE_ID.DIZ")
  if [ "$lines" -le 10 ] && [ "$widest" -le 45 ]; then
    ok "FILE_ID.DIZ: $lines lines, at most $widest columns"
  else
    fail "FILE_ID.DIZ: $lines lines (at most 10), widest $widest columns (at most 45)"
  fi
  if head -c 200 "$w/FILE_ID.DIZ" | grep -q "brovex $VERSION "; then ok "FILE_ID.DIZ names $VERSION"; else
    fail "FILE_ID.DIZ does not name version $VERSION"
  fi
fi

# --- Debian package
deb="$DIST/brovex_${VERSION}_amd64.deb"
if [ ! -f "$deb" ]; then
  fail "missing $deb"
else
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }')
  want="./usr/bin/brovex ./usr/bin/brovex-look ./usr/share/man/man1/brovex.1.gz
        ./usr/share/man/man1/brovex-look.1.gz ./usr/share/doc/brovex/README.md
        ./usr/share/doc/brovex/changelog.gz ./usr/share/doc/brovex/examples/brovex.ini"
  if same_list "$want" "$files"; then ok "$deb holds $(echo $files)"; else
    fail "$deb holds: $(echo $files)"
  fi
  depends=$(dpkg-deb -f "$deb" Depends)
  case "$depends" in
    *libc6*libutf8proc*|*libutf8proc*libc6*) ok "Depends: $depends" ;;
    *) fail "Depends lacks libc6 or libutf8proc: '$depends'" ;;
  esac
  mkdir "$tmp/deb"
  dpkg-deb -x "$deb" "$tmp/deb"
  check_version "$tmp/deb/usr/bin/brovex" "$deb"
  check_version "$tmp/deb/usr/bin/brovex-look" "$deb"
  # The changelog's latest entry is this version's.
  top_entry=$(gzip -dc "$tmp/deb/usr/share/doc/brovex/changelog.gz" | head -1)
  case "$top_entry" in
    "brovex ($VERSION) "*) ok "changelog: $top_entry" ;;
    *) fail "docs/changelog has no entry for $VERSION on top: '$top_entry'" ;;
  esac
  if command -v lintian >/dev/null; then
    echo "dist-check: lintian $deb:"
    lintian --tag-display-limit 0 "$deb" 2>/dev/null | sed 's/^/  /' || true
  else
    echo "dist-check: lintian is not installed; the package was not linted"
  fi
fi

for f in "$DIST"/*; do
  echo "dist-check: $(wc -c < "$f" | tr -d ' ') bytes  $f"
done
if [ "$fails" -ne 0 ]; then
  echo "dist-check: $fails problem(s)" >&2
  exit 1
fi
echo "dist-check: all archives good"
