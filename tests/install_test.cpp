// Finding the installation: the file base and the BBS data files from
// CONFIG.RA, CONFIG.ELE and what is on disk.
#include "elebbs/install.h"

#include <gtest/gtest.h>

#include "base/text.h"

#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

using elebbs::FindInstallation;
using elebbs::forceBack;
using elebbs::looksLikePath;
using Strings = std::vector<std::string>;

std::string fileBase(const std::string& sys) { return FindInstallation(sys, "", "").FileBase; }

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

TEST(Install, ForceBackAndLooksLikePath) {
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

// The strings CONFIG.RA holds are harvested wherever they lie: a path is a
// candidate for the file base when it is a Pascal string of 3 to 60 bytes
// (or up to 250) of printable ASCII, absolute, and within the part of the
// file the scan reaches; CONFIG.ELE's lines are read as text.
TEST(Harvest, WhichStringsAreCandidates) {
  testsupport::TempDir tmp;
  const std::string db = tmp.Join("db");
  const std::string longDb = tmp.Join(std::string(90, 'L'));
  ASSERT_GT(longDb.size(), 60u);
  for (const std::string& d : {db, longDb, db + "\x7F"}) {
    ASSERT_TRUE(fixture::WriteBytes(d + "/hdr/fdb1.hdr", "x"));
  }
  // bytes at fromEnd bytes before the end of a file of zeros.
  auto at = [](size_t fromEnd, std::string_view bytes) {
    std::string b(600, '\0');
    b.replace(b.size() - fromEnd, bytes.size(), bytes);
    return b;
  };
  const std::string zeros(300, '\0');
  struct {
    const char* what;
    const char* file;
    std::string content;
    bool found;
  } cases[] = {
      {"a path field", "config.ra", zeros + field(db), true},
      {"a path field, upper-case file", "CONFIG.RA", zeros + field(db), true},
      {"not printable", "config.ra", zeros + field(db + "\x7F"), false},
      {"61 bytes from the end: scanned", "config.ra", at(61, pascal(db)), true},
      {"60 bytes from the end: not", "config.ra", at(60, pascal(db)), false},
      {"a FileBase line", "config.ele", "; EleBBS\r\nFileBase = " + db + "\r\nOther=G:\\NOPE\n",
       true},
      {"a path alone on a line", "CONFIG.ELE", "   " + db + "   \r\r\n", true},
      {"a path after another key", "config.ele", "Other=" + db + "\n", false},
  };
  for (const auto& c : cases) {
    testsupport::TempDir t;
    const std::string s = t.Join("bbs");
    ASSERT_TRUE(fixture::WriteBytes(s + "/" + c.file, c.content));
    const elebbs::Installation in = FindInstallation(s, "", "");
    if (c.found) {
      EXPECT_EQ(in.FileBase, back(db + "/")) << c.what;
      // Where letter case does not count, the lower-case spelling, tried
      // first, finds the file.
      const std::string file = testsupport::IgnoresCase(s) ? base::ToLowerASCII(c.file) : c.file;
      EXPECT_EQ(in.FileBaseFrom, file) << c.what;
      EXPECT_TRUE(in.FileBaseHasHdr) << c.what;
    } else {
      EXPECT_EQ(in.FileBase, back(s + "/filebase/")) << c.what;
      EXPECT_EQ(in.FileBaseFrom, "default") << c.what;
    }
  }
  // The long pass finds a path longer than 60 bytes.
  testsupport::TempDir t;
  ASSERT_TRUE(fixture::WriteBytes(t.Join("bbs/config.ra"), zeros + field(longDb, 250)));
  EXPECT_EQ(FindInstallation(t.Join("bbs"), "", "").FileBase, back(longDb + "/"));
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
  const elebbs::Installation in = FindInstallation(sys, "", "");
  EXPECT_EQ(in.FileBase, back(tmp.Join("ele/files/")));
  EXPECT_EQ(in.FileBaseFrom, "config.ra");
  EXPECT_EQ(in.SysPath(), sys);
}

TEST_F(Resolve, ConfiguredHdrDirectoryGivesItsParent) {
  config({tmp.Join("ele/files/HDR")});
  file("ele/files/HDR/fdb1.hdr");
  EXPECT_EQ(fileBase(sys), back(tmp.Join("ele/files/")));
}

TEST_F(Resolve, UpperCaseHeadersFoundOnlyByScore) {
  // No "fdb*.hdr" anywhere: "store" has an hdr directory (50 + 5), "fdbstore"
  // has one too and its name counts (50 + 5 + 20), the default 20.
  config({tmp.Join("store"), tmp.Join("fdbstore")});
  file("store/hdr/FDB1.HDR");
  file("fdbstore/hdr/FDB1.HDR");
  EXPECT_EQ(fileBase(sys), back(tmp.Join("fdbstore/")));
}

TEST_F(Resolve, TwoSpellingsOfOnePathKeepTheFirst) {
  // Neither exists; both score 20 for "fdb" and tie with the default
  // candidate, so the first spelling wins.
  config({"C:/ELE/Fdb", "c:\\ele\\fdb"});
  EXPECT_EQ(fileBase(sys), "C:\\ELE\\Fdb\\");
}

TEST_F(Resolve, NothingAnywhereGivesSysFilebase) {
  EXPECT_EQ(fileBase(sys), back(sys + "/filebase/"));
  config({});
  EXPECT_EQ(fileBase(sys), back(sys + "/filebase/"));
}

TEST_F(Resolve, ConfigEleTextIsHarvested) {
  ASSERT_TRUE(fixture::WriteBytes(sys + "/CONFIG.ELE", "FileBase=" + tmp.Join("db") + "\r\n"));
  file("db/hdr/fdb3.hdr");
  EXPECT_EQ(fileBase(sys), back(tmp.Join("db/")));
}

TEST_F(Resolve, DataFilesPreferTheFileBase) {
  config({tmp.Join("fb")});
  file("fb/hdr/fdb1.hdr");
  file("fb/FILES.RA");
  file("bbs/files.ra");
  file("FGROUPS.RA");  // only in the parent of the system directory
  // Where letter case does not count, the first spelling finds the file.
  bool anyCase = testsupport::IgnoresCase(sys);
  const elebbs::Installation in = FindInstallation(sys, "", "");
  EXPECT_EQ(in.FilesRA, back(tmp.Join(anyCase ? "fb/files.ra" : "fb/FILES.RA")));
  EXPECT_EQ(in.FGroupsRA, back(tmp.Join(anyCase ? "fgroups.ra" : "FGROUPS.RA")));
  // Nothing anywhere: neither is found.
  testsupport::TempDir empty;
  const elebbs::Installation none = FindInstallation(empty.Join("none"), "", "");
  EXPECT_EQ(none.FilesRA, "");
  EXPECT_EQ(none.FGroupsRA, "");
}

}  // namespace
