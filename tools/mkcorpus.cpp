// Writes the starting corpora of the fuzz targets: mkcorpus <fuzz/corpus>.
// The starting inputs are real BBS files made by the fixture builder, so
// the fuzzers begin from what an installation holds and mutate outward
// from there. Running it again rewrites the inputs it owns ("start-*") and
// leaves the inputs a fuzzer found (added by hand after a finding) alone.
#include <cstdio>
#include <string>
#include <vector>

#include "support/archives.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/fuzzing.h"

namespace {

using fixture::AreaSpec;
using fixture::FileSpec;
using fixture::GroupSpec;
using testsupport::TagFields;
using testsupport::UserFields;

// Set by main before the first builder runs, since sample builds its paths from it.
std::string corpusDir;
// Failed writes are counted instead of ending the run, so one unwritable target does not keep the
// others from being made; main turns the count into the exit status.
int failures = 0;

// The target is the name of a directory below the corpus directory: "ini_fuzz" with "tabs" goes to
// ini_fuzz/start-tabs. Names must differ within a target, or the later sample replaces the earlier
// one.
void sample(const std::string& target, const std::string& name, const std::string& bytes) {
  std::string path = corpusDir + "/" + target + "/start-" + name;
  if (!fixture::WriteBytes(path, bytes)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
}

// Low byte first, whatever the host's byte order: 0x800C becomes 0C 80.
std::string le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

// The end goes behind the last line as well, so the text does not stop in the middle of a line.
std::string lines(const std::vector<std::string>& ls, const char* end) {
  std::string out;
  for (const auto& l : ls) out += l + end;
  return out;
}

void door32() {
  // The same eleven lines make the first two samples, which therefore differ in their line ends
  // alone.
  std::vector<std::string> drop = {"2",     "5",   "115200", "EleBBS 0.12", "7", "Ann Smith",
                                   "annie", "100", "60",     "1",           "3"};
  sample("door32_fuzz", "crlf", lines(drop, "\r\n"));
  sample("door32_fuzz", "lf", lines(drop, "\n"));
  // Six lines instead of eleven: the reader meets the end of the file early.
  sample("door32_fuzz", "local", lines({"0", "0", "0", "Local", "1", "Sysop"}, "\n"));
  // Thirteen lines, two more than the regular file, with values that strain number parsing:
  // 18446744073709551615 is the largest unsigned 64-bit number, and -9999999999 does not fit 32
  // bits. The doubled carriage return leaves a stray one at the end of a line.
  sample("door32_fuzz", "odd",
         lines({" 2 ", "18446744073709551615", "-9999999999", "", "x", "\xc4\xe9", " ", "abc", "+5",
                "-1", " 5 ", "extra", "extra"},
               "\r\r\n"));
  sample("door32_fuzz", "empty", "");
}

void ini() {
  sample("ini_fuzz", "plain", "; brovex settings\n# more\n\nview.sh @ -n *N\nsyspath = /srv/bbs\n");
  // One key comes twice in different letter case, the second time with another equals sign inside
  // its value; a line without a key and a commented-out setting follow.
  sample("ini_fuzz", "crlf",
         "\r\nSYSPATH=C:\\ELE\r\nSysPath = D:\\BBS = x\r\n=nokey\r\n#syspath=C:\\OLD\r\n");
  // Byte 0xA0 is a no-break space in Latin-1 but a letter in CP437, so it tests what gets trimmed
  // as white space.
  sample("ini_fuzz", "tabs", "\t\tviewer.exe\t\n\tkey\t=\tvalue\t\n\xa0key2=\xa0v\n");
}

void paths() {
  std::string cfg = fixture::EncodeConfigRA(
      {"C:\\ELE\\FILES\\", "/srv/bbs/filebase", "C:\\ELE\\MSGBASE\\", "\\\\server\\share\\fdb"});
  // Two parts: an encoded configuration, then paths one to a line. They mix Unix paths, a
  // directory with its closing slash, and a drive path behind a leading slash.
  sample("paths_fuzz", "configra",
         fuzzing::Join({cfg,
                        "/srv/bbs/filebase/hdr/fdb1.hdr\n/srv/bbs/filebase/txt/\n"
                        "/C:/ELE/FILES/HDR/FDB1.HDR\n"}));
  // Here the configuration is INI text. Its string runs on over two literals, so the bare path
  // without an equals sign still belongs to the first part.
  sample("paths_fuzz", "configele",
         fuzzing::Join({"[Paths]\r\nFileBase = D:\\FDB\r\nMsgBase=D:\\MSGS\r\nSysPath=/srv/ele\r\n"
                        "/srv/ele/files\r\n",
                        "/srv/ele/files/hdr/\n/D:/FDB/fdb2.hdr\n"}));
  // The configured directory is itself the HDR directory, with the header file directly inside it.
  sample("paths_fuzz", "hdrdir",
         fuzzing::Join(
             {fixture::EncodeConfigRA({"C:\\ELE\\FILES\\HDR"}), "/C:/ELE/FILES/HDR/fdb1.hdr\n"}));
}

// Numbers and positions agree for areas 1 and 3, because the empty slot holds the second place,
// but area 7 sits in the fourth. A reader that takes the position for the number goes wrong there.
// The session samples use these records too.
std::string filesRA() {
  std::string out;
  out += fixture::EncodeFilesArea(
      {.num = 1, .name = "Uploads", .filePath = "/files/up", .group = 1, .listSecurity = 10});
  out += std::string(fixture::kAreaRecSize, '\0');  // an empty slot
  out += fixture::EncodeFilesArea({.num = 3,
                                   .name = "DOS tools é",
                                   .attrib = 0x08,
                                   .filePath = "C:\\FILES\\DOS\\",
                                   .group = 2,
                                   .altGroup = {1, 2, 3}});
  out += fixture::EncodeFilesArea(
      {.num = 7, .name = "Hidden", .attrib = 0x20, .filePath = "/files/h", .group = 2});
  return out;
}

std::string fgroupsRA() {
  return fixture::EncodeGroup({.num = 1, .name = "Utilities", .security = 5}) +
         fixture::EncodeGroup({.num = 2, .name = "Archives"});
}

void areas() {
  sample("areas_fuzz", "three", fuzzing::Join({filesRA(), fgroupsRA(), le16(3) + le16(2)}));
  // No area above has number 9 and no group has number 0, so both lookups have nothing to find.
  sample("areas_fuzz", "missing", fuzzing::Join({filesRA(), fgroupsRA(), le16(9) + le16(0)}));
  // Three stray bytes follow the last whole area record, and the groups are cut off at 200 bytes.
  sample("areas_fuzz", "partial",
         fuzzing::Join({filesRA() + "abc", fgroupsRA().substr(0, 200), le16(0) + le16(1)}));
}

void filedb() {
  // Eight records, among them deleted, hidden and nameless ones. BAD.PTR has a description pointer
  // far beyond the text and a negative long name pointer, which a reader must check before it
  // follows them.
  std::deque<FileSpec> files = {
      {.name = "PKZ204G.EXE",
       .size = 202574,
       .uploader = "Sysop",
       .fileDate = 0x1c7a5e20,
       .timesDL = 12,
       .description = "PKZIP 2.04g\nThe archiver"},
      {.name = "LONGNA~1.ZIP",
       .size = 5,
       .description = "Has a long name",
       .longName = "long name of a file.zip"},
      {},  // a comment record
      {.name = "GONE.TXT", .attrib = 0x01, .description = "deleted"},
      {.name = "HIDE.TXT", .attrib = 0x02},
      {.name = "NA.TXT",
       .size = 3,
       .attrib = 0x28,
       .password = "secret",
       .keywords = {"a", "b", "", "", "e"},
       .cost = 5},
      {.name = "BAD.PTR", .descPtr = 0x7fffffff, .lfnPtr = -5},
      {.name = "ÄÖ.TXT", .description = "CP437 über\n░▒▓"},
  };
  auto db = fixture::EncodeFDB(files);
  // LONGNA~1.ZIP is listed under both its names, while NA.TXT appears just as the beginning of
  // another name, so a prefix must not count as a match.
  const std::string dir = "PKZ204G.EXE\nlong name of a file.zip\nLONGNA~1.ZIP\nNA.TXT.bak\n";
  sample("filedb_fuzz", "standard", fuzzing::Join({db.hdr, db.txt, dir, le16(5)}));
  // The top bit is set beside the number 12, so the last part reads 0C 80.
  sample("filedb_fuzz", "flat", fuzzing::Join({db.hdr, db.txt, dir, le16(0x8000 | 12)}));
  // Both files end early: the first description alone has 24 characters, more than the 20 bytes of
  // text kept. The subtraction is unsigned, so the header must stay at least 100 bytes long for
  // this cut to work.
  sample("filedb_fuzz", "cut",
         fuzzing::Join({db.hdr.substr(0, db.hdr.size() - 100), db.txt.substr(0, 20), "", le16(1)}));
}

// Six parts in a fixed order: users, EXITINFO, door.sys, configuration, areas and three lines of
// text. A missing file is an empty part, so that those behind it keep their places.
void session() {
  std::string users = testsupport::UsersBBS(
      {{.name = "Someone Else", .fileArea = 2},
       {.name = "Ann Smith", .handle = "annie", .fileArea = 12, .fileGroup = 3},
       {.name = "Zero Area", .fileArea = 0}});
  // Ann Smith has area 4 here but 12 in the user file, so the input shows which source the reader
  // follows.
  std::string exitinfo = testsupport::ExitInfo({.name = "Ann Smith", .fileArea = 4});
  std::string doorsys = testsupport::DoorSys("2", "/bbs/msgs", 52);
  std::string cfg = fixture::EncodeConfigRA({"/bbs/msgs", "/bbs/filebase"});
  std::string fra = filesRA();
  sample("session_fuzz", "exitinfo",
         fuzzing::Join({users, exitinfo, doorsys, cfg, fra, "Ann Smith\nannie\n2\n"}));
  // Without EXITINFO and with the name line empty, the handle "annie" is what is left to find the
  // user by.
  sample("session_fuzz", "users",
         fuzzing::Join({users, "", testsupport::DoorSys("3", "", 30), cfg, fra, "\nannie\n0\n"}));
  // EXITINFO names somebody other than the text does, and there is no user file to settle it.
  sample("session_fuzz", "fixed",
         fuzzing::Join({"", testsupport::ExitInfo({.name = "Nobody", .fileArea = 1}, 1201), "", "",
                        fra, "Ann Smith\n\n-1\n"}));
}

void taglist() {
  // The second record's name field is given raw: length byte 5 makes the name READM, and the seven
  // bytes behind it are leftovers to be ignored.
  std::string two = testsupport::TagListRecord({.name = "PKZ204G.EXE",
                                                .password = "pw",
                                                .attrib = 0x08,
                                                .area = 3,
                                                .record = 5,
                                                .size = 202574,
                                                .fileDate = 0x1c7a5e20,
                                                .cost = 7,
                                                .cdrom = 1,
                                                .xferTime = 30}) +
                    testsupport::TagListRecord(
                        {.nameField = std::string("\x05READMExyzabcd", 13), .foundFirst = 9});
  sample("taglist_fuzz", "two", two);
  sample("taglist_fuzz", "tail", two + std::string(20, '\x7f'));
  // The record with the empty name comes first, so the two good ones behind it show whether
  // reading goes on.
  sample("taglist_fuzz", "dropped",
         testsupport::TagListRecord({.nameField = std::string(13, '\0'), .area = 1}) + two);
  // The length byte 0xC8 claims 200 characters where the field has room for 12.
  sample(
      "taglist_fuzz", "long",
      testsupport::TagListRecord({.nameField = std::string("\xc8\x8e\x99\x9a\xe1 more bytes", 13),
                                  .password = "a password too long for it"}));
}

// Keyboard input: the mode (bit 0: pieces handed over late), then pieces of
// pause (5 ms units), length and bytes.
std::string pieces(uint8_t mode, const std::vector<std::pair<uint8_t, std::string>>& ps) {
  std::string out(1, static_cast<char>(mode));
  for (const auto& [pause, bytes] : ps) {
    out += static_cast<char>(pause);
    // The length has one byte, so a piece may hold at most 255 bytes; 256 would be stored as 0 and
    // its bytes read as further pieces. A "[" after a pause of 10 becomes 0A 01 5B.
    out += static_cast<char>(bytes.size());
    out += bytes;
  }
  return out;
}

void keyboard() {
  sample("keyboard_fuzz", "keys",
         pieces(0, {{0, "aZ 1\t\b\x7f\x03"},
                    {0, "\x1b[A\x1b[B\x1b[C\x1b[D"},
                    {2, "\x1bOH\x1b[F\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"}}));
  // An arrow key arrives byte by byte, 50 ms apart. Then a line feed follows its carriage return
  // after 10 ms and again after 100 ms, and an x follows a lone escape after 200 ms, so the timing
  // decides what counts as one key.
  sample("keyboard_fuzz", "split",
         pieces(3, {{0, "\x1b"},
                    {10, "["},
                    {10, "A"},
                    {0, "\r"},
                    {2, "\n"},
                    {0, "\r"},
                    {20, "\n"},
                    {0, "\x1b"},
                    {40, "x"}}));
  // The FF F0 that closes a telnet sub-negotiation is split over the last two pieces, so the
  // parser must keep its state across 25 ms.
  sample("keyboard_fuzz", "telnet",
         pieces(0x85, {{0, "\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x00xterm\xff\xf0"},
                       {0, "\xff\xff\xff\xf1q\xff\xfa\x1f\xff"},
                       {5, "\xf0"}}));
  // Nine parameters, then a nine-digit one, and an escape sequence that the input ends without
  // finishing.
  sample("keyboard_fuzz", "long", pieces(1, {{0, "\x1b[1;2;3;4;5;6;7;8;9~\x1b[999999999A\x1bO"}}));
  // Replies a terminal sends by itself, which must not pass for typing. The first is cut inside
  // the number 316, its rest coming 10 ms later; the q at the end is a real key.
  sample("keyboard_fuzz", "answers",
         pieces(0, {{0, "\x1b[=67;84;101;114;109;1;3"},
                    {2, "16c\x1b[?6c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
                    {0, "\x1b[>0;95;0c\x1b[?25hq"}}));
}

void text() {
  // The long word has no space to break at. Joining two empty parts adds just Join's own bytes,
  // here between the text and the file name.
  sample("text_fuzz", "wrap",
         std::string("\x14") +
             "PKZIP 2.04g - the archiver everyone used\nsecond line with "
             "averyveryverylongwordthatmustbecuthard" +
             fuzzing::Join({"", ""}) + "PKZ204G.EXE");
  // The pattern's x is small and the name's X is a capital, so they match only if case is ignored.
  sample("text_fuzz", "glob", std::string("\x08") + fuzzing::Join({"*.[eE]x?", "PKZ204G.EXE"}));
  // The line ends are CRLF, a lone CR and a lone LF, with a clear-screen sequence and a backspace
  // inside the last line.
  sample("text_fuzz", "pager",
         std::string("\x4f") +
             fuzzing::Join({"line 1\r\nline 2\rline 3\n\x1b[2Jline\x08 4\r\r\n", "**?*?"}));
  sample("text_fuzz", "cp437",
         std::string("\xfe") + "\x20\x1c\x7a\x50\x80\xe1\xff\xb0 \xc4\xda" +
             fuzzing::Join({"", "\xc3\xa9*"}));
}

}  // namespace

// The first byte picks the name (see fuzz/preview_fuzz.cpp): 0 ZIP, 1 7Z,
// 5 TGZ, 6 TAR, 8 TXT, 10 GIF, 11 PNG, 12 EXE, 13 no extension.
void previews() {
  using testsupport::ArchiveKind;
  using testsupport::MakeArchive;
  std::vector<testsupport::Member> members = {
      {.name = "FILE_ID.DIZ", .data = "\xC9\xCD\xBB tool\r\n"},
      {.name = "DOCS", .data = "", .dir = true},
      {.name = "DOCS/README.TXT", .data = "hello\n"}};
  // The pick goes in front as a raw byte, not a digit: 10 is stored as 0A. Empty contents are
  // skipped, so an archive that could not be made leaves no sample and does not count as a
  // failure.
  auto put = [](const char* name, char pick, const std::string& bytes) {
    if (!bytes.empty()) sample("preview_fuzz", name, std::string(1, pick) + bytes);
  };
  put("zip", 0, MakeArchive(ArchiveKind::Zip, members));
  put("7z", 1, MakeArchive(ArchiveKind::SevenZip, members));
  put("tgz", 5, MakeArchive(ArchiveKind::TarGz, members));
  put("tar", 6, MakeArchive(ArchiveKind::Tar, members));
  // One byte of data comes with a size of 1 << 30, a gigabyte, and the name carries a clear-screen
  // sequence that must not reach the terminal.
  put("handzip", 0,
      testsupport::HandZip({{.name = "a\x1b[2J.txt", .data = "x", .size = 1 << 30},
                            {.name = "caf\xC3\xA9", .data = "y", .utf8 = true}}));
  // Uploads made to hold the reader, kept small enough to replay quickly:
  // a bzip2 bomb of 72 MB of zeros in a few hundred bytes, and megabyte
  // pax names.
  put("bzip2-bomb", 5, testsupport::Bzip2Bomb(8));
  put("pax-long-names", 5, testsupport::PaxNamesTgz(40, 900'000));
  put("text", 8, "caf\x82 \xCD\xBB\r\n\x1b[31mred\x1b[0m\r\n");
  // The length is given because the bytes contain zeros, at which a plain literal would end. The
  // size is stored low byte first: 80 02 is 640 and E0 01 is 480.
  put("gif", 10, std::string("GIF89a\x80\x02\xE0\x01\xF7\0\0", 13));
  // PNG stores its size high byte first: 00 00 04 00 is 1024 and 00 00 03 00 is 768.
  put("png", 11,
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x04\0\0\0\x03\0\x08\x02\0\0\0", 29));
  // Sent under the EXE name, so just the contents tell that it is a picture. The height comes
  // before the width: 02 58 is 600, 03 20 is 800.
  put("jpeg", 12,
      std::string("\xFF\xD8\xFF\xE0\0\x04xx\xFF\xC0\0\x11\x08\x02\x58\x03\x20\x03", 19));
  put("bmp", 13,
      std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0\x10\0\0\0\x10\0\0\0\x01\0\x08\0", 32) +
          std::string(24, '\0'));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkcorpus <corpus dir>\n");
    return 2;
  }
  // The builders below need this set but not one another, so their order is free.
  corpusDir = argv[1];
  door32();
  ini();
  paths();
  areas();
  filedb();
  session();
  taglist();
  keyboard();
  text();
  previews();
  return failures == 0 ? 0 : 1;
}
