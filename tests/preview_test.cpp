// The built-in viewer over bytes made here: archives of every kind
// libarchive writes, hand-laid ZIPs that lie, pictures' headers, text in
// either character set, and files that are none of these.
#include "preview/preview.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "preview/archive.h"
#include "support/archives.h"
#include "support/random.h"

namespace preview {
namespace {

using testsupport::ArchiveKind;
using testsupport::HandZip;
using testsupport::MakeArchive;
using testsupport::Member;

// The listings show dates and times, so every test that prints one runs in UTC. Otherwise the
// expected "07-01-93 00:00" would shift with the time zone of the machine.
class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 1 replaces a TZ the environment already has. tzset then makes the C library take up the
    // new value, before any test converts a time.
    setenv("TZ", "UTC0", 1);
    tzset();
  }
};

// Runs the whole viewer on bytes in memory. The fixed date is the one expected in the "File size
// ... Date" lines, so a test can compare the output in full. The bytes are only viewed here; a
// temporary passed by the caller lives until the call is over.
std::string describe(std::string_view name, std::string_view bytes, Limits limits = {}) {
  BytesSource src(bytes);
  return Describe({.name = std::string(name), .date = "07-01-93"}, src, limits);
}

// The three files hold 6, 12,345 and 34 bytes, which gives the 12,385 of the total line; the
// folder adds nothing. The description holds colour escapes and the CP437 byte 82 (é), so the test
// sees both cleaning and conversion. Changing a text here changes the expected total.
const std::vector<Member> kMembers = {
    {.name = "README.TXT", .data = "hello\n"},
    {.name = "DOCS", .data = "", .dir = true},
    {.name = "DOCS/MANUAL.DOC", .data = std::string(12345, 'x')},
    {.name = "FILE_ID.DIZ", .data = "The best tool\r\n\x1b[31mever\x1b[0m \x82t\x82\r\n"},
};

// One set of members goes through each format and must give the same listing; only the title
// differs, naming the format and the compression around it.
TEST_F(Preview, ListsEveryKindLibarchiveWrites) {
  struct Case {
    ArchiveKind kind;
    const char* name;
    const char* title;
  } cases[] = {
      {ArchiveKind::Zip, "TOOL.ZIP", "TOOL.ZIP: ZIP archive, 3 files and 1 folder"},
      {ArchiveKind::SevenZip, "TOOL.7Z", "TOOL.7Z: 7-Zip archive, 3 files and 1 folder"},
      {ArchiveKind::Tar, "TOOL.TAR", "TOOL.TAR: tar archive, 3 files and 1 folder"},
      {ArchiveKind::TarGz, "TOOL.TGZ",
       "TOOL.TGZ: tar archive, gzip-compressed, 3 files and 1 folder"},
      {ArchiveKind::TarBz2, "tool.tar.bz2",
       "tool.tar.bz2: tar archive, bzip2-compressed, 3 files and 1 folder"},
      {ArchiveKind::TarXz, "tool.tar.xz",
       "tool.tar.xz: tar archive, xz-compressed, 3 files and 1 folder"},
  };
  for (const auto& c : cases) {
    std::string bytes = MakeArchive(c.kind, kMembers);
    ASSERT_FALSE(bytes.empty()) << c.name;
    std::string out = describe(c.name, bytes);
    // The blank line is part of the comparison, so anything added after the counts in the title
    // fails the test.
    EXPECT_TRUE(out.starts_with(std::string(c.title) + "\n\n")) << c.name << "\n" << out;
    // The description first, as text: escapes out, CP437 read as such.
    EXPECT_NE(out.find("FILE_ID.DIZ:\nThe best tool\never \u00e9t\u00e9\n\n"), std::string::npos)
        << c.name << "\n"
        << out;
    // The colon picks out the heading of the description, as the rows of the listing end right
    // after the name.
    EXPECT_LT(out.find("FILE_ID.DIZ:"), out.find("         Size  Date"));
    // Sizes are right-aligned in 13 columns with commas between the thousands. A folder has an
    // empty size and a slash after its name, and the total counts files only.
    for (const char* line : {
             "            6  07-01-93 00:00  README.TXT\n",
             "               07-01-93 00:00  DOCS/\n",
             "       12,345  07-01-93 00:00  DOCS/MANUAL.DOC\n",
             "       12,385                  total of 3 files\n",
         }) {
      EXPECT_NE(out.find(line), std::string::npos) << c.name << ": " << line << "\n" << out;
    }
  }
}

// One file is written as "1 file", and no folder is mentioned, though an ISO image has a root
// directory of its own.
TEST_F(Preview, IsoImage) {
  std::string bytes = MakeArchive(ArchiveKind::Iso, {{.name = "README.TXT", .data = "hi"}});
  ASSERT_FALSE(bytes.empty());
  std::string out = describe("CD.ISO", bytes);
  EXPECT_TRUE(out.starts_with("CD.ISO: ISO 9660 image, 1 file\n")) << out;
  EXPECT_NE(out.find("  README.TXT\n"), std::string::npos) << out;
}

// A self-extracting archive is a program: the ZIP at its end is found.
TEST_F(Preview, SelfExtractingArchive) {
  std::string zip = MakeArchive(ArchiveKind::Zip, {{.name = "PKZIP.EXE", .data = "MZ"}});
  // The ZIP starts 3,002 bytes into the file, while the offsets stored inside it still count from
  // its own start. The reader has to allow for that difference, and must not let the MZ or the
  // .EXE name decide the kind.
  std::string out = describe("PKZ204G.EXE", "MZ" + std::string(3000, '\0') + zip);
  EXPECT_TRUE(out.starts_with("PKZ204G.EXE: ZIP archive, 1 file\n")) << out;
}

TEST_F(Preview, HostileArchives) {
  // A bomb's directory: sizes promised, nothing behind them; only the
  // listing is read, so the promise costs nothing.
  {
    // Each member holds one byte but declares 4,294,967,295, the largest size a 32-bit field can
    // hold.
    std::vector<testsupport::ZipMember> bomb;
    for (int i = 0; i < 16; ++i) {
      bomb.push_back(
          {.name = "part" + std::to_string(i) + ".bin", .data = "x", .size = 0xFFFFFFFF});
    }
    std::string out = describe("BOMB.ZIP", HandZip(bomb));
    EXPECT_NE(out.find("4,294,967,295  07-01-93 02:04  part15.bin\n"), std::string::npos) << out;
    // 16 x 4,294,967,295 is 68,719,476,720, so the sum has to be kept in more than 32 bits. It is
    // also one character wider than the size column and must still be printed whole.
    EXPECT_NE(out.find("68,719,476,720                  total of 16 files\n"), std::string::npos)
        << out;
  }
  // Names that would drive the caller's terminal, or reach out of a
  // directory if anything were extracted (nothing is).
  {
    std::string out = describe(
        "EVIL.ZIP", HandZip({{.name = "\x1b[2J\x1b]0;owned\x07../../etc/passwd\r\nx", .data = "a"},
                             {.name = "ok.txt", .data = "b"}}));
    // The escape sequences go as a whole, including the "owned" inside one of them, while CR and
    // LF each become a space, hence the two before the x. The ../ parts stay, since the name is
    // only shown.
    EXPECT_NE(out.find("  ../../etc/passwd  x\n"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    // The member after the odd name still gets a row of its own.
    EXPECT_NE(out.find("  ok.txt\n"), std::string::npos) << out;
  }
}

// Names flagged as UTF-8 come whole; unflagged ones are DOS packers' CP437.
TEST_F(Preview, NamesInEitherCharacterSet) {
  std::string out =
      describe("NAMES.ZIP", HandZip({{.name = "caf\xC3\xA9.txt", .data = "a", .utf8 = true},
                                     {.name = "caf\x82.doc", .data = "b"}}));
  // Two different spellings end as the same é: the bytes C3 A9 under the UTF-8 flag, and the
  // single byte 82 without it.
  EXPECT_NE(out.find("  caf\u00e9.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  caf\u00e9.doc\n"), std::string::npos) << out;
}

TEST_F(Preview, ListsAtMostItsBoundAndCountsTheRest) {
  std::vector<Member> many;
  // The members are empty, so that the number of entries is what is tested and the archive stays
  // small.
  for (int i = 0; i < 100000; ++i) many.push_back({.name = "f" + std::to_string(i), .data = ""});
  std::string zip = MakeArchive(ArchiveKind::Zip, many);
  std::string out = describe("MANY.ZIP", zip);
  EXPECT_TRUE(out.starts_with("MANY.ZIP: ZIP archive, 100,000 files\n")) << out.substr(0, 200);
  // Rows f0 to f4999 are the 5,000 listed, and 100,000 - 5,000 leaves 95,000. The title and the
  // total still count every file, so reading goes on after the listing is full. The output is left
  // out of the failure message because it runs to thousands of lines.
  EXPECT_NE(out.find("  f4999\n... and 95,000 more\n"), std::string::npos);
  EXPECT_EQ(out.find("  f5000\n"), std::string::npos);
  EXPECT_NE(out.find("total of 100,000 files\n"), std::string::npos);
}

TEST_F(Preview, DamagedArchivesShowWhatCouldBeRead) {
  // Bytes no compressor shrinks, so that half the archive is half its
  // members.
  testsupport::Rand rnd(28);
  std::vector<Member> members;
  // More than libarchive's decompressor takes in before it gives out.
  for (int i = 0; i < 200; ++i) {
    std::string data(2000, '\0');
    for (char& c : data) c = static_cast<char>(rnd.Below(256));
    members.push_back({.name = "m" + std::to_string(i), .data = data});
  }
  struct Case {
    ArchiveKind kind;
    const char* name;
  } cases[] = {{ArchiveKind::Zip, "CUT.ZIP"},
               {ArchiveKind::TarGz, "CUT.TGZ"},
               {ArchiveKind::Tar, "CUT.TAR"}};
  for (const auto& c : cases) {
    std::string bytes = MakeArchive(c.kind, members);
    // A ZIP keeps its directory at the end, so the cut removes it and the members have to be found
    // by the headers in front of their data. The two tar files simply end early.
    std::string out = describe(c.name, bytes.substr(0, bytes.size() / 2 + 100));
    EXPECT_NE(out.find("  m0\n"), std::string::npos) << c.name << "\n" << out;
    // A partial listing has to say that it is partial, on a line of its own.
    EXPECT_NE(out.find("\nStopped after "), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find("  m199\n"), std::string::npos) << c.name << "\n" << out;
  }
  // Not what its name says.
  std::string out = describe("NOTREALLY.ZIP", "just some words\r\n");
  EXPECT_EQ(out,
            "NOTREALLY.ZIP: not an archive libarchive can read (Unrecognized archive format)\n"
            "File size: 17 bytes   Date: 07-01-93\n");
}

// A clock that moves a second each time it is read.
struct SteppingClock final : sys::TimeSource {
  sys::Time t{};
  // The step comes before the value is returned, so the first reading is 1 s, the second 2 s, and
  // so on.
  sys::Time Now() override { return t += std::chrono::seconds(1); }
  // Sleeping moves the clock and returns at once, so no test waits in real time.
  void Sleep(sys::Duration d) override { t += std::chrono::duration_cast<sys::Time::duration>(d); }
};

TEST_F(Preview, StopsAtTheTimeLimit) {
  std::vector<Member> members;
  for (int i = 0; i < 200; ++i)
    members.push_back({.name = "m" + std::to_string(i), .data = std::string(70000, 'z')});
  std::string tgz = MakeArchive(ArchiveKind::TarGz, members);
  SteppingClock clock;
  Limits limits;
  // Only the clock is replaced; the 10 s in the expected message is the limit that Limits has by
  // default. At a second per reading it is passed after some ten readings, however fast the
  // machine is.
  limits.clock = &clock;
  std::string out = describe("SLOW.TGZ", tgz, limits);
  // What was listed before the limit is kept, with the reason added to it.
  EXPECT_NE(out.find("  m0\n"), std::string::npos) << out;
  EXPECT_NE(out.find(": it took longer than 10 s\n"), std::string::npos) << out;
}

TEST_F(Preview, Pictures) {
  using namespace std::string_literals;
  // PNG stores its numbers with the highest byte first: 1024 becomes 00 00 04 00.
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The 13 is the length of the IHDR data: width and height at 4 bytes each, depth, colour type
  // and three zero bytes. The checksum is just four letters, so these cases hold only while the
  // header is read without verifying it.
  auto png = [&](uint32_t w, uint32_t h, char depth, char type) {
    return "\x89PNG\r\n\x1a\n"s + be32(13) + "IHDR" + be32(w) + be32(h) + depth + type + "\0\0\0"s +
           "CRC!";
  };
  // BMP numbers have the lowest byte first: 80 02 is 640. The height 20 FE FF FF is -480, the sign
  // meaning rows stored from the top, and is shown as 480. The 16 colours declared as used count
  // for more than the 256 that 8 bits allow.
  std::string bmpHead = "BM"s + std::string(12, '\0') + "\x28\0\0\0"s + "\x80\x02\0\0"s +
                        "\x20\xFE\xFF\xFF"s + "\x01\0"s + "\x08\0"s + std::string(16, '\0') +
                        "\x10\0\0\0"s + std::string(8, '\0');
  struct Case {
    const char* name;
    // The s suffix keeps the zero bytes in the literals; without it a string would end at the
    // first one.
    std::string bytes;
    const char* want;  // "" when no picture
  } cases[] = {
      {"GIF with a palette", "GIF89a\x80\x02\xE0\x01\xF7\0\0"s,
       "GIF picture, 640 x 480 pixels, 256 colours\n"},
      {"GIF without one", "GIF87a\x10\0\x10\0\x00\0\0"s, "GIF picture, 16 x 16 pixels\n"},
      {"PNG truecolour", png(1024, 768, 8, 2),
       "PNG picture, 1,024 x 768 pixels, 16.7 million colours\n"},
      {"PNG palette", png(32, 32, 4, 3), "PNG picture, 32 x 32 pixels, up to 16 colours\n"},
      {"PNG with a huge declared size", png(0x7FFFFFFF, 0x7FFFFFFF, 16, 6),
       "PNG picture, 2,147,483,647 x 2,147,483,647 pixels, more than 16.7 million colours with "
       "transparency\n"},
      {"PNG out of range", png(0x80000000, 1, 8, 2),
       "PNG picture, its header damaged: width or height out of range\n"},
      {"PNG cut", "\x89PNG\r\n\x1a\n\0\0"s, "PNG picture, its header damaged: cut short\n"},
      {"JPEG after an APP0",
       "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"s +
           "\xFF\xC0\0\x11\x08\x02\x58\x03\x20\x03"s + std::string(9, '\1'),
       "JPEG picture, 800 x 600 pixels, 16.7 million colours\n"},
      {"JPEG grey, progressive", "\xFF\xD8\xFF\xC2\0\x0B\x08\0\x10\0\x20\x01\x01\x11\0"s,
       "JPEG picture, 32 x 16 pixels, 256 greys\n"},
      {"JPEG with no frame", "\xFF\xD8\xFF\xD9"s,
       "JPEG picture, its header damaged: no frame header in its first 4 bytes\n"},
      {"BMP, top-down, 16 of 256 colours used", bmpHead,
       "BMP picture, 640 x 480 pixels, 16 colours\n"},
      {"OS/2 BMP", "BM"s + std::string(12, '\0') + "\x0C\0\0\0\x40\0\x20\0\x01\0\x18\0"s,
       "BMP picture, 64 x 32 pixels, 16.7 million colours\n"},
      {"BM text", "BMW drivers: read me\r\n"s, ""},
  };
  // JPEG gives height before width: 02 58 03 20 is 600 rows of 800 pixels. In the GIF, the low
  // three bits of F7 are 7, for 2 to the 8th or 256 colours. A PNG side may go up to 7FFFFFFF, so
  // 80000000 is the first value out of range.
  for (const auto& c : cases) {
    EXPECT_EQ(DescribePicture(c.bytes), c.want) << c.name;
  }
  EXPECT_EQ(describe("LOGO.GIF", cases[0].bytes),
            "LOGO.GIF: GIF picture, 640 x 480 pixels, 256 colours\n"
            "File size: 13 bytes   Date: 07-01-93\n");
}

TEST_F(Preview, EmptyFilesAndFilesOfZerosSaySo) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* want;
  } cases[] = {
      {"EMPTY.TAR", "", "EMPTY.TAR: No preview: the file is empty\nFile size: 0 bytes"},
      {"EMPTY.TXT", "", "EMPTY.TXT: No preview: the file is empty\n"},
      {"ZEROS.ZIP", std::string(1000, '\0'),
       "ZEROS.ZIP: No preview: the file holds only zero bytes\n"},
      // Past the head that decides the kind.
      {"ZEROS.BIN", std::string(300 << 10, '\0'),
       "ZEROS.BIN: No preview: the file holds only zero bytes\nFile size: 307,200 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(describe(c.name, c.bytes).starts_with(c.want)) << describe(c.name, c.bytes);
  }
  // A single other byte at the very end is enough to rule the message out, so the whole file has
  // to be looked at before it is called all zeros.
  std::string late(300 << 10, '\0');
  late.back() = 'x';
  EXPECT_EQ(describe("LATE.BIN", late).find("zero bytes"), std::string::npos);
}

TEST_F(Preview, TextAndTheRest) {
  using namespace std::string_literals;
  // CP437 text is made UTF-8 whole; UTF-8 text stays; the pager cleans it.
  EXPECT_EQ(describe("README.1ST", "caf\x82 \xCD\xBB\r\n"), "caf\u00e9 \u2550\u2557\r\n");
  EXPECT_EQ(describe("NOTES", "caf\xC3\xA9\n"), "caf\u00e9\n");
  // A known text name shows even binary-looking bytes as text.
  EXPECT_EQ(describe("ODD.NFO", "a\x01\x02\x03"s), "a\x01\x02\x03");
  // Past the bound: the first part, and a line saying so.
  Limits small;
  // With 10 bytes allowed, the second text below would be cut between C3 and A9, so the cut moves
  // back to 9 bytes, and the note gives the number really shown.
  small.maxText = 10;
  EXPECT_EQ(describe("BIG.TXT", "0123456789abcdef", small),
            "0123456789\n(the first 10 bytes of 16 bytes are shown)\n");
  // A cut never splits a UTF-8 character into CP437 garbage.
  EXPECT_EQ(describe("BIG.TXT", "012345678\xC3\xA9xyz", small),
            "012345678\n(the first 9 bytes of 14 bytes are shown)\n");
  // Anything else: what is known of it.
  EXPECT_EQ(describe("GAME.EXE", "MZ\x90\0\x03\0\0\0\x04\0"s),
            "GAME.EXE: No preview for this kind of file\nFile size: 10 bytes   Date: 07-01-93\n");
  EXPECT_EQ(describe("EMPTY.BIN", ""),
            "EMPTY.BIN: No preview: the file is empty\nFile size: 0 bytes   Date: 07-01-93\n");
}

TEST(PreviewGuess, Kinds) {
  using namespace std::string_literals;
  EXPECT_EQ(Guess("a.zip", "PK"), Kind::Archive);
  // The name alone is enough here, with no bytes to look at.
  EXPECT_EQ(Guess("A.LZH", ""), Kind::Archive);
  EXPECT_EQ(Guess("A.ANS", "\x1b[0m"), Kind::Text);
  EXPECT_EQ(Guess("A.DAT", "plain words\r\n\x1a"), Kind::Text);
  EXPECT_EQ(Guess("A.DAT", "x\0y"s), Kind::Other);
  // The picture's signature wins over a name that says text.
  EXPECT_EQ(Guess("A.TXT", "GIF89a\x01\0\x01\0\0\0\0"s), Kind::Picture);
  // Only the last part of the path counts, so the .zip of the folder does not make this an
  // archive. The control bytes then keep it from being text, as README is given no extension to
  // vouch for it.
  EXPECT_EQ(Guess("dir.zip/README", "x\x01\x02"), Kind::Other);
}

}  // namespace
}  // namespace preview
