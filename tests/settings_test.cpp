#include <gtest/gtest.h>
#include <stdlib.h>

#include "elebbs/ini.h"
#include "elebbs/sysfiles.h"
#include "support/tempdir.h"
#include "sys/env.h"
#include "sys/winpath.h"

namespace elebbs {
namespace {

using testsupport::TempDir;

TEST(INI, Rules) {
  Settings s = ParseINI(
      "\n; comment\n# another\n   \nsyspath=C:\\ELE\r\n\n"
      "SysPath = C:\\ELE  \nkey=a=b\n=novalue\nnoequals\n#syspath=C:\\OLD\nKEY=later\n");
  EXPECT_EQ(s.viewCmd, "syspath=C:\\ELE");
  EXPECT_EQ(s.values["syspath"], "C:\\ELE");
  EXPECT_EQ(s.values["key"], "later");
  EXPECT_EQ(s.values["#syspath"], "C:\\OLD");
  EXPECT_EQ(s.values.count(""), 0u);
  EXPECT_EQ(s.values.size(), 3u);
}

TEST(INI, ByteOrderMarkIsNotContent) {
  Settings s = ParseINI("\xEF\xBB\xBF; brovex settings\r\nview @\r\nsyspath=/srv/ele\r\n");
  EXPECT_EQ(s.viewCmd, "view @");
  EXPECT_EQ(s.values["syspath"], "/srv/ele");
}

TEST(INI, ViewTime) {
  struct Case {
    const char* line;
    int want;
  } cases[] = {
      {"", 60},          {"viewtime = 15", 15}, {"ViewTime=0", 0},      {"viewtime = 86400", 86400},
      {"viewtime=-5", 60}, {"viewtime=86401", 60}, {"viewtime=ten", 60}, {"viewtime=", 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewTime(ParseINI(std::string("view @\n") + c.line + "\n")), c.want) << c.line;
  }
}

TEST(INI, OverLongLineEndsReading) {
  Settings s = ParseINI("view @\nsyspath=/a\n" + std::string(70000, 'x') + "\nother=b\n");
  EXPECT_EQ(s.viewCmd, "view @");
  EXPECT_EQ(s.values["syspath"], "/a");
  EXPECT_EQ(s.values.count("other"), 0u);
}

TEST(INI, BesideExecutableWinsOverWorkingDir) {
  TempDir t;
  std::string exeDir = t.Mkdir("bin");
  std::string wd = t.Mkdir("node");
  {
    testsupport::InDir in(wd);
    t.Write("node/brovex.ini", "cwd-viewer\n");
    EXPECT_EQ(LoadINI(exeDir).viewCmd, "cwd-viewer");
    t.Write("bin/brovex.ini", "exe-viewer\n");
    EXPECT_EQ(LoadINI(exeDir).viewCmd, "exe-viewer");
  }
  EXPECT_EQ(LoadINI(t.Join("nowhere")).viewCmd, "");
}

class SysPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"RA", "RABBS", "ELE", "ELEBBS"}) (void)sys::Unsetenv(v);
  }
  void TearDown() override { SetUp(); }
  TempDir t;
};

TEST_F(SysPathTest, CandidateOrder) {
  std::string ele = t.Mkdir("ele");
  std::string node = t.Mkdir("ele/node1");
  std::string ra = t.Mkdir("ra");
  t.Write("ele/CONFIG.RA", "x");
  t.Write("ra/files.ra", "x");

  // The node directory's parent holds the configuration.
  EXPECT_EQ(winpath::Clean(FindSysPath("", node, "")), winpath::Clean(ele));
  // A variable naming a BBS directory comes before the node directory.
  (void)sys::Setenv("ELE", ra);
  EXPECT_EQ(FindSysPath("", node, ""), ra);
  // The explicit path comes first, taken as spelled.
  EXPECT_EQ(FindSysPath("  " + ele + "  ", node, ""), ele);
  // RA outranks ELE.
  (void)sys::Setenv("RA", ele);
  EXPECT_EQ(FindSysPath("", node, ""), ele);
}

TEST_F(SysPathTest, TrailingSeparatorTestedInBothSpellings) {
  std::string ele = t.Mkdir("ele");
  t.Write("ele/config.ra", "x");
  std::string sub = t.Mkdir("ele/sub");
  // "<sub>/" lacks the files; its parent in the cleaned spelling is <sub>,
  // which lacks them too, so the search goes on to the node directory.
  (void)sys::Setenv("RA", sub + "/");
  EXPECT_EQ(FindSysPath("", ele, ""), ele);
  // Nothing anywhere: the first candidate is returned as it was given.
  EXPECT_EQ(FindSysPath("", t.Join("empty/node"), "/nonexistent"), sub + "/");
  (void)sys::Unsetenv("RA");
  EXPECT_EQ(FindSysPath("", t.Join("empty/node"), "/nonexistent"), t.Join("empty/node"));
  EXPECT_EQ(FindSysPath("  ", "", ""), FindSysPath("", "", ""));
}

TEST_F(SysPathTest, ConfigEleAloneDoesNotQualify) {
  std::string d = t.Mkdir("d");
  t.Write("d/CONFIG.ELE", "x");
  EXPECT_FALSE(hasRAConfig(d));
  EXPECT_FALSE(hasRAConfig(""));
  t.Write("d/FILES.RA", "x");
  EXPECT_TRUE(hasRAConfig(d));
  t.Mkdir("e/config.ra");  // a directory, not a file
  EXPECT_FALSE(hasRAConfig(t.Join("e")));
  // Where letter case does not count, the first spelling finds the file.
  EXPECT_EQ(FindFile(d, {"files.ra", "FILES.RA"}),
            winpath::Join(d, testsupport::IgnoresCase(d) ? "files.ra" : "FILES.RA"));
  EXPECT_EQ(FindFile(d, {"nope"}), "");
  EXPECT_TRUE(dirExists(d));
  EXPECT_FALSE(fileExists(d));
}

}  // namespace
}  // namespace elebbs
