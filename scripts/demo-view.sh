#!/bin/sh
# The viewer of the telnet demo (make demo): brovex runs it for the file the
# caller pressed V on, as it would run a sysop's archive lister, and pages
# what it prints. The demo's files are placeholders of their listed size, so
# it reports what the door handed it instead of listing an archive.
f="$1"
if [ ! -e "$f" ]; then
  echo "No such file: $f"
  echo
  echo "The file base lists it, but it is not in the area's directory: on a real"
  echo "BBS it went missing from the disk (or sits on an offline CD-ROM)."
  exit 1
fi
echo "File:      $(basename "$f")"
echo "Directory: $(dirname "$f")"
echo "Size:      $(wc -c < "$f" | tr -d ' ') bytes"
echo
case "$f" in
  *.[Tt][Xx][Tt]) kind="a text file: a sysop's viewer would page it" ;;
  *.[Zz][Ii][Pp]|*.[Aa][Rr][Jj]|*.[Ll][Zz][Hh]|*.[Rr][Aa][Rr])
    kind="an archive: a sysop's viewer would list what it holds" ;;
  *.[Ee][Xx][Ee]|*.[Cc][Oo][Mm]) kind="a program: a sysop's viewer would show its version info" ;;
  *) kind="a file of its own kind" ;;
esac
echo "This is $kind."
echo
echo "brovex ran the viewer command from brovex.ini with the file's path in"
echo "place of @, captured what it printed, and shows it in this pager."
echo "The demo's files are placeholders of their listed size; on your BBS"
echo "this is where the contents would appear."
