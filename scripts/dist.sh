#!/bin/sh
# make dist: the door as sysops get it, in dist/:
#   brovex-VERSION-linux-x86_64.tar.gz  the door and brovex-look,
#                                       brovex.ini.sample, README.md, brovex.1,
#                                       brovex-look.1,
#                                       under brovex-VERSION/
#   brovex-VERSION-win32.zip            BROVEX.EXE, BROVEX-LOOK.EXE,
#                                       BROVEX.INI, BROVEX.TXT and FILE_ID.DIZ,
#                                       flat, as file areas carry doors; the
#                                       texts in CP437 with CR LF
#   brovex_VERSION_amd64.deb            made by CPack from the install rules
# then checks each archive (scripts/dist-check.sh).
#
# It takes the door and its look program from BUILD (the build `make test`
# made) and the .EXEs from WIN32_BUILD (`make win32`): nothing is compiled
# again here.
set -e
BUILD=${BUILD:-build}
WIN32_BUILD=${WIN32_BUILD:-build-win32}
# CPack writes the package to dist/ too (CPACK_OUTPUT_FILE_PREFIX).
DIST=dist

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$version" ] || { echo "dist: no project version in $BUILD/CMakeCache.txt" >&2; exit 1; }
docs="$BUILD/docs"
stage="$BUILD/dist-stage"
rm -rf "$DIST" "$stage"
mkdir -p "$DIST" "$stage"

# The Linux archive.
lin="$stage/brovex-$version"
mkdir -p "$lin"
strip -o "$lin/brovex" "$BUILD/brovex"
strip -o "$lin/brovex-look" "$BUILD/brovex-look"
cp "$docs/brovex.ini.sample" "$docs/brovex.1" "$docs/brovex-look.1" README.md "$lin/"
tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name \
  -czf "$DIST/brovex-$version-linux-x86_64.tar.gz" "brovex-$version"

# The Windows archive. The texts become what a DOS-era file area expects:
# CP437, CR LF; iconv refuses a character CP437 lacks, which stops here.
win="$stage/win32"
mkdir -p "$win"
i686-w64-mingw32-strip -o "$win/BROVEX.EXE" "$WIN32_BUILD/brovex.exe"
i686-w64-mingw32-strip -o "$win/BROVEX-LOOK.EXE" "$WIN32_BUILD/brovex-look.exe"
for f in BROVEX.INI BROVEX.TXT FILE_ID.DIZ; do
  iconv -f UTF-8 -t CP437 "$docs/$f" | sed 's/$/\r/' > "$win/$f"
done
zip="$(pwd)/$DIST/brovex-$version-win32.zip"
(cd "$win" && cmake -E tar cf "$zip" --format=zip BROVEX.EXE BROVEX-LOOK.EXE BROVEX.INI BROVEX.TXT \
  FILE_ID.DIZ)

# The Debian package.
(cd "$BUILD" && cpack -G DEB >/dev/null)

sh scripts/dist-check.sh "$DIST" "$version"
