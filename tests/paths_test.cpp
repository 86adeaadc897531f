// Finding the file base and the BBS data files from CONFIG.RA, CONFIG.ELE
// and what is on disk.
#include "elebbs/paths.h"

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

using elebbs::extractPaths;
using elebbs::findRAFile;
using elebbs::forceBack;
using elebbs::looksLikePath;
using elebbs::ResolvePaths;
using Strings = std::vector<std::string>;

// The door's spelling of a native path.
std::string back(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

std::string pascal(std::string_view s) { return static_cast<char>(s.size()) + std::string(s); }
// A path field as the BBS stores it: Pascal string, zero fill to capacity.
std::string field(std::string_view s, size_t capacity = 60) {
  std::string f = pascal(s);
  f.resize(std::max(f.size(), capacity + 1), '\0');
  return f;
}

TEST(Paths, ForceBackAndLooksLikePath) {
  struct {
    const char* in;
    const char* want;
  } fb[] = {{"", ""},
            {"  ", ""},
            {"C:/ELE", "C:\\ELE\\"},
            {"C:\\ELE\\", "C:\\ELE\\"},
            {" /srv/ele ", "\\srv\\ele\\"}};
  for (const auto& c : fb) EXPECT_EQ(forceBack(c.in), c.want) << c.in;

  struct {
    std::string in;
    bool want;
  } lp[] = {{"C:", true},
            {"z:\\x", true},
            {"\\\\host\\share", true},
            {"/srv", true},
            {"\\ELE", false},
            {"ELE\\FILES", false},
            {"1:\\x", false},
            {"C", false},
            {std::string("C:\\a\x05", 5), false},
            {std::string("/a\0", 3), false}};
  for (const auto& c : lp) EXPECT_EQ(looksLikePath(c.in), c.want) << c.in;
}

TEST(Paths, ExtractPascalStrings) {
  std::string zeros(300, '\0');
  std::string blob = zeros;
  blob += field("C:\\ELE\\FILES\\");
  blob += field("D:");                             // length 2: too short
  blob += field("C:\\EL\xE9");                     // not printable
  blob += field("ELE\\RELATIVE");                  // not absolute
  blob += field("c:\\ele\\files\\");               // same path again
  blob += field("  \\\\nas\\share  ");             // trimmed
  blob += field("/" + std::string(99, 'x'), 100);  // only the long pass finds it
  blob += zeros;
  EXPECT_EQ(extractPaths(blob),
            (Strings{"C:\\ELE\\FILES\\", "\\\\nas\\share", "/" + std::string(99, 'x')}));
}

TEST(Paths, ExtractScanStopsBeforeTheEnd) {
  // With the 60-byte limit the last offset tried is 61 bytes before the end;
  // with 250 it is 251 bytes before the end.
  auto at = [](size_t fromEnd, std::string_view s) {
    std::string b(400, '\0');
    std::string p = pascal(s);
    b.replace(b.size() - fromEnd, p.size(), p);
    return extractPaths(b);
  };
  EXPECT_EQ(at(61, "C:\\A"), Strings{"C:\\A"});
  EXPECT_EQ(at(60, "C:\\A"), Strings{});
  std::string longPath = "C:\\" + std::string(80, 'L');
  EXPECT_EQ(at(251, longPath), Strings{longPath});
  EXPECT_EQ(at(250, longPath), Strings{});
}

TEST(Paths, ExtractTextLines) {
  std::string ele =
      "; EleBBS\r\n"
      "FileBase = D:\\FDB\r\n"
      "UploadFilePath=E:\\UP\n"
      "SysPath=C:\\ELE\n"
      "msgbase = D:\\MSGS\n"
      "   F:\\LONE\\PATH   \r\r\n"
      "Other=G:\\NOPE";
  EXPECT_EQ(extractPaths(ele), (Strings{"D:\\FDB", "E:\\UP", "C:\\ELE", "F:\\LONE\\PATH"}));
}

class Resolve : public ::testing::Test {
 protected:
  testsupport::TempDir tmp;
  std::string sys = tmp.Join("bbs");
  void config(const Strings& paths) {
    ASSERT_TRUE(fixture::WriteBytes(sys + "/config.ra", fixture::EncodeConfigRA(paths)));
  }
  void file(const std::string& rel) { ASSERT_TRUE(fixture::WriteBytes(tmp.Join(rel), "x")); }
};

TEST_F(Resolve, ConfiguredFileBaseWinsOverLaterCandidates) {
  config({tmp.Join("ele/files/"), tmp.Join("other")});
  file("ele/files/hdr/fdb1.hdr");
  file("bbs/filebase/hdr/fdb1.hdr");
  auto [fileBase, sysOut] = ResolvePaths(sys);
  EXPECT_EQ(fileBase, back(tmp.Join("ele/files/")));
  EXPECT_EQ(sysOut, back(sys + "/"));
}

TEST_F(Resolve, ConfiguredHdrDirectoryGivesItsParent) {
  config({tmp.Join("ele/files/HDR")});
  file("ele/files/HDR/fdb1.hdr");
  EXPECT_EQ(ResolvePaths(sys).first, back(tmp.Join("ele/files/")));
}

TEST_F(Resolve, UpperCaseHeadersFoundOnlyByScore) {
  // No "fdb*.hdr" anywhere: "store" has an hdr directory (50 + 5), "fdbstore"
  // has one too and its name counts (50 + 5 + 20), the default 20.
  config({tmp.Join("store"), tmp.Join("fdbstore")});
  file("store/hdr/FDB1.HDR");
  file("fdbstore/hdr/FDB1.HDR");
  EXPECT_EQ(ResolvePaths(sys).first, back(tmp.Join("fdbstore/")));
}

TEST_F(Resolve, TwoSpellingsOfOnePathKeepTheFirst) {
  // Neither exists; both score 20 for "fdb" and tie with the default
  // candidate, so the first spelling wins.
  config({"C:/ELE/Fdb", "c:\\ele\\fdb"});
  EXPECT_EQ(ResolvePaths(sys).first, "C:\\ELE\\Fdb\\");
}

TEST_F(Resolve, NothingAnywhereGivesSysFilebase) {
  EXPECT_EQ(ResolvePaths(sys).first, back(sys + "/filebase/"));
  config({});
  EXPECT_EQ(ResolvePaths(sys).first, back(sys + "/filebase/"));
}

TEST_F(Resolve, ConfigEleTextIsHarvested) {
  ASSERT_TRUE(fixture::WriteBytes(sys + "/CONFIG.ELE", "FileBase=" + tmp.Join("db") + "\r\n"));
  file("db/hdr/fdb3.hdr");
  EXPECT_EQ(ResolvePaths(sys).first, back(tmp.Join("db/")));
}

TEST_F(Resolve, FindRAFilePrefersTheFileBase) {
  config({tmp.Join("fb")});
  file("fb/hdr/fdb1.hdr");
  file("fb/FILES.RA");
  file("bbs/files.ra");
  file("FGROUPS.RA");  // only in the parent of the system directory
  // Where letter case does not count, the first spelling finds the file.
  bool anyCase = testsupport::IgnoresCase(sys);
  EXPECT_EQ(findRAFile(sys, {"files.ra", "FILES.RA"}),
            back(tmp.Join(anyCase ? "fb/files.ra" : "fb/FILES.RA")));
  EXPECT_EQ(findRAFile(sys, {"fgroups.ra", "FGROUPS.RA"}),
            back(tmp.Join(anyCase ? "fgroups.ra" : "FGROUPS.RA")));
  EXPECT_EQ(findRAFile(sys, {"users.bbs"}), "");
}

}  // namespace
