#include <gtest/gtest.h>
#include <stdlib.h>

#include "elebbs/ini.h"
#include "elebbs/install.h"
#include "elebbs/sysfiles.h"
#include "support/tempdir.h"
#include "sys/env.h"
#include "sys/winpath.h"

namespace elebbs {
namespace {

using testsupport::TempDir;

TEST(INI, Rules) {
  Settings s = ParseINI(
      "\n; comment\n# another\n   \nview.exe /opt=x @\r\n\n"
      "SysPath = C:\\ELE  \nlog=a=b\n=novalue\nnoequals\n#syspath=C:\\OLD\nLOG=later\n");
  EXPECT_EQ(s.viewCmd, "view.exe /opt=x @");
  EXPECT_EQ(s.values["syspath"], "C:\\ELE");
  EXPECT_EQ(s.values["log"], "later");
  EXPECT_EQ(s.values.size(), 2u);
  EXPECT_EQ(s.lines["viewer"], 5);
  EXPECT_EQ(s.lines["syspath"], 7);
  EXPECT_EQ(s.lines["log"], 12);
}

// The first content line is the viewer command only when it is not a
// setting of a key the door knows; "viewer =" names the command anywhere.
TEST(INI, FirstLine) {
  struct Case {
    const char* ini;
    const char* viewCmd;
    const char* key;  // a setting the first line made, or ""
  } cases[] = {
      {"log = door.log\n", "", "log"},
      {"  SYSPATH=/srv/ele\nview @\n", "", "syspath"},
      {"viewtime = 30\n", "", "viewtime"},
      {"mouse = on\n", "", "mouse"},
      {"viewer = unzip -l \"@\"\nlog = x\n", "unzip -l \"@\"", "log"},
      {"; a comment\nlog = x\nviewer = cat @\n", "cat @", "log"},
      {"cat @\nviewer = less @\n", "less @", ""},
      {"colour = blue\n", "colour = blue", ""},
      {"sh view.sh --log=x @\n", "sh view.sh --log=x @", ""},
      {"viewer =\nlog = x\n", "", "log"},
  };
  for (const auto& c : cases) {
    Settings s = ParseINI(c.ini);
    EXPECT_EQ(s.viewCmd, c.viewCmd) << c.ini;
    if (*c.key) {
      EXPECT_TRUE(s.values.contains(c.key)) << c.ini;
    }
    EXPECT_FALSE(s.values.contains("viewer")) << c.ini;
  }
}

TEST(INI, NotesWhatItCannotUse) {
  Settings s = ParseINI(
      "log = door.log\nviewtime = 30s\ncolour = blue\nmouse = maybe\njust words\n"
      "log = other.log\nviewtime = 45\n");
  std::vector<std::string> got;
  for (const ININote& n : s.notes) got.push_back(std::to_string(n.line) + " " + n.text);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "2 viewtime = 30s: not a whole number of seconds from 0 to 86400: 60 is used",
                     "3 unknown setting \"colour\": ignored",
                     "4 mouse = maybe: not on or off (yes/no, true/false, 1/0): off is used",
                     "5 not \"key = value\": ignored",
                     "6 log given again (first on line 1): this wins",
                     "7 viewtime given again (first on line 2): this wins",
                 }));
  EXPECT_EQ(s.values["log"], "other.log");
  EXPECT_EQ(ViewTime(s), 45);
  EXPECT_TRUE(ParseINI("view @\nsyspath = /srv\n; note\n# x = y\n").notes.empty());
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
      {"", 60},
      {"viewtime = 15", 15},
      {"ViewTime=0", 0},
      {"viewtime = 86400", 86400},
      {"viewtime=-5", 60},
      {"viewtime=86401", 60},
      {"viewtime=ten", 60},
      {"viewtime=", 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewTime(ParseINI(std::string("view @\n") + c.line + "\n")), c.want) << c.line;
  }
}

// The mouse is on unless the sysop says off; a value that is no switch is
// read as off, as -check warns.
TEST(INI, Mouse) {
  struct Case {
    const char* line;
    bool want;
  } cases[] = {
      {"", true},          {"mouse = on", true},     {"Mouse=YES", true},
      {"mouse = 1", true}, {"mouse = off", false},   {"mouse = no", false},
      {"mouse=0", false},  {"mouse = maybe", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MouseOn(ParseINI(std::string("view @\n") + c.line + "\n")), c.want) << c.line;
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
  EXPECT_EQ(sys::winpath::Clean(FindInstallation("", node, "").Sys.path), sys::winpath::Clean(ele));
  // A variable naming a BBS directory comes before the node directory.
  (void)sys::Setenv("ELE", ra);
  EXPECT_EQ(FindInstallation("", node, "").Sys.path, ra);
  // The explicit path comes first, taken as spelled.
  EXPECT_EQ(FindInstallation("  " + ele + "  ", node, "").Sys.path, ele);
  // RA outranks ELE.
  (void)sys::Setenv("RA", ele);
  EXPECT_EQ(FindInstallation("", node, "").Sys.path, ele);
}

TEST_F(SysPathTest, TrailingSeparatorTestedInBothSpellings) {
  std::string ele = t.Mkdir("ele");
  t.Write("ele/config.ra", "x");
  std::string sub = t.Mkdir("ele/sub");
  // "<sub>/" lacks the files; its parent in the cleaned spelling is <sub>,
  // which lacks them too, so the search goes on to the node directory.
  (void)sys::Setenv("RA", sub + "/");
  EXPECT_EQ(FindInstallation("", ele, "").Sys.path, ele);
  // Nothing anywhere: the first candidate is returned as it was given.
  EXPECT_EQ(FindInstallation("", t.Join("empty/node"), "/nonexistent").Sys.path, sub + "/");
  (void)sys::Unsetenv("RA");
  EXPECT_EQ(FindInstallation("", t.Join("empty/node"), "/nonexistent").Sys.path, t.Join("empty/node"));
  EXPECT_EQ(FindInstallation("  ", "", "").Sys.path, FindInstallation("", "", "").Sys.path);
}

TEST_F(SysPathTest, ConfigEleAloneDoesNotQualify) {
  std::string d = t.Mkdir("d");
  t.Write("d/CONFIG.ELE", "x");
  EXPECT_FALSE(FindInstallation(d, "", "").Sys.found);
  EXPECT_FALSE(FindInstallation("", "", "").Sys.found);
  t.Write("d/FILES.RA", "x");
  EXPECT_TRUE(FindInstallation(d, "", "").Sys.found);
  t.Mkdir("e/config.ra");  // a directory, not a file
  EXPECT_FALSE(FindInstallation(t.Join("e"), "", "").Sys.found);
  // Where letter case does not count, the first spelling finds the file.
  EXPECT_EQ(FindFile(d, {"files.ra", "FILES.RA"}),
            sys::winpath::Join(d, testsupport::IgnoresCase(d) ? "files.ra" : "FILES.RA"));
  EXPECT_EQ(FindFile(d, {"nope"}), "");
  EXPECT_TRUE(dirExists(d));
  EXPECT_FALSE(fileExists(d));
}

}  // namespace
}  // namespace elebbs
