// The fixture builder writes the bytes the BBS writes: checked here at raw
// offsets, independently of the door's own readers.
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps CR LF pairs as they are on every platform. A file that cannot be opened yields
// an empty string, which the size checks then catch.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Goes through unsigned char because plain char may be signed, and 0xFF would then widen to a huge
// number instead of 255.
unsigned byteAt(const std::string& s, size_t off) { return static_cast<unsigned char>(s[off]); }
// Low byte first: the bytes 02 01 read as 0x0102.
unsigned word(const std::string& s, size_t off) { return byteAt(s, off) | byteAt(s, off + 1) << 8; }

TEST(Fixture, AreaRecordOffsets) {
  std::string r = fixture::EncodeFilesArea({.num = 0x0102,
                                            .name = "Caf\xC3\xA9",
                                            .attrib = 0x20,
                                            .filePath = "/f/",
                                            .group = 7,
                                            .security = 5,
                                            .listSecurity = 0x1234,
                                            .listFlags = 0xFFFFFFFF,
                                            .altGroup = {1, 2, 3},
                                            .device = 9});
  // Stops the test on a short record, since the raw reads below do not check their offsets.
  ASSERT_EQ(r.size(), 168u);
  EXPECT_EQ(word(r, 0), 0x0102u);
  // A string is stored as a length byte and its characters. The length is 4, counted after
  // conversion, though the name has 5 bytes in UTF-8. The literal is split after \x04 because the
  // C and a that follow are hex digits and would join the escape.
  EXPECT_EQ(r.substr(4, 5), std::string("\x04"
                                        "Caf\x82",
                                        5));  // CP437 e-acute
  EXPECT_EQ(byteAt(r, 45), 0x20u);
  EXPECT_EQ(r.substr(46, 4), "\x03/f/");
  EXPECT_EQ(word(r, 111), 7u);
  EXPECT_EQ(word(r, 128), 5u);
  EXPECT_EQ(word(r, 138), 0x1234u);
  EXPECT_EQ(word(r, 140), 0xFFFFu);
  EXPECT_EQ(word(r, 148), 1u);
  // The third alternate group: three words from 148 on end just before the device byte at 154.
  EXPECT_EQ(word(r, 152), 3u);
  EXPECT_EQ(byteAt(r, 154), 9u);
}

TEST(Fixture, InstallLaysOutFilesAndDatabase) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddGroup({.num = 2, .name = "Games"});
  in.AddArea({.num = 4, .name = "Doors", .group = 2});
  in.AddFile(4, {.name = "LORD.ZIP", .size = 300, .description = "Legend\nof the Red Dragon"});
  in.AddFile(
      4, {.name = "MISSING.ZIP", .attrib = 0x20, .longName = "missing-file.zip", .onDisk = false});
  ASSERT_TRUE(in.Write());

  std::string hdr = slurp(in.fileBase + "/hdr/fdb4.hdr");
  std::string txt = slurp(in.fileBase + "/txt/fdb4.txt");
  ASSERT_EQ(hdr.size(), 2 * 194u);
  EXPECT_EQ(hdr.substr(0, 9), "\x08LORD.ZIP");
  EXPECT_EQ(word(hdr, 13), 300u);
  EXPECT_EQ(word(hdr, 170), 0u);             // description at the start
  EXPECT_EQ(word(hdr, 174), 0u);             // no long name
  EXPECT_EQ(byteAt(hdr, 194 + 71), 0x20u);   // attributes of the second
  EXPECT_EQ(word(hdr, 194 + 170), 0xFFFFu);  // no description: -1
  // The long name starts where the first record's text ends: 6 characters, CR LF, 17 characters
  // and a NUL make 26. The explicit lengths below keep that NUL in the expected strings.
  size_t lfn = word(hdr, 194 + 174);
  EXPECT_EQ(txt.substr(0, lfn), std::string("Legend\r\nof the Red Dragon\0", 26));
  EXPECT_EQ(txt.substr(lfn), std::string("missing-file.zip\0", 17));

  EXPECT_EQ(std::filesystem::file_size(in.AreaDir(4) + "LORD.ZIP"), 300u);
  EXPECT_FALSE(std::filesystem::exists(in.AreaDir(4) + "missing-file.zip"));
  EXPECT_EQ(slurp(tmp.Join("bbs/files.ra")).size(), 168u);
  EXPECT_EQ(slurp(tmp.Join("bbs/fgroups.ra")).substr(2, 6), "\x05Games");
  EXPECT_EQ(slurp(tmp.Join("bbs/config.ra")).size(), 1024u);
}

TEST(Fixture, FlatUpperCaseLayoutAndLongPathRefused) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.layout = fixture::Layout::Flat;
  in.upperCaseFdb = true;
  in.upperCaseData = true;
  in.AddArea({.num = 1, .name = "One"});
  in.AddFile(1, {.name = "A.TXT", .size = 1});
  ASSERT_TRUE(in.Write());
  EXPECT_TRUE(std::filesystem::exists(in.fileBase + "/FDB1.HDR"));
  EXPECT_TRUE(std::filesystem::exists(in.fileBase + "/FDB1.TXT"));
  EXPECT_TRUE(std::filesystem::exists(tmp.Join("bbs/FILES.RA")));

  // The path is 41 characters long, and Write must fail over it, not store it cut short.
  in.AddArea({.num = 2, .name = "Two", .filePath = "/" + std::string(40, 'x')});
  EXPECT_FALSE(in.Write());
}

}  // namespace
