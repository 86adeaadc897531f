// brovex -check as a sysop runs it at a shell in a node directory: the report
// on standard output over installations built with the fixture builder, its
// exit code, and that it leaves the node directory as it found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/proc.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

// Given to the runs made through Check() and to the usage test, so that the reports do not depend
// on what these four variables hold in the shell that runs the tests.
const std::vector<std::string> kCleanEnv = {"RA=", "RABBS=", "ELE=", "ELEBBS="};

// The report as lines, for whole-line assertions.
bool HasLine(const std::string& out, const std::string& line) {
  // The newline put before the report lets its first line match like the others, and the one after
  // the line rejects a mere beginning: in "area 3\n", "area" is not found. A last line without a
  // newline, or one ending in a carriage return, does not match.
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Every entry of a directory tree with its size.
std::map<std::string, uintmax_t> Snapshot(const std::string& dir) {
  std::map<std::string, uintmax_t> m;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // A directory gets size 0, since file_size is for regular files, but it still has its own key.
    // A directory that a run creates, even an empty one, therefore makes two snapshots differ.
    m[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
  }
  return m;
}

// An installation with the caller in area 3 of group 1; node1 below the
// system directory holds door32.sys and EXITINFO.BBS.
struct Node {
  // Must stay the first member: the initializers of bbs, node and bin call tmp.Join, and members
  // are built in the order they are declared. It is also destroyed last, after everything that
  // uses its paths.
  testsupport::TempDir tmp;
  fixture::Install bbs{tmp.Join("bbs")};
  // Directly below the system directory on purpose: with no other setting, the report finds the
  // system directory as the parent of this one.
  std::string node = tmp.Join("bbs/node1");
  std::string bin = tmp.Join("bin");
  // A copy in a directory of its own, so that a test can put a brovex.ini beside it, or remove or
  // replace the viewer there, without touching the built programs.
  std::string exe = bin + "/brovex";
  std::string look = bin + "/brovex-look";  // the built-in viewer, installed beside the door
  // Turned into text by Write(), so a test that wants another comm type or handle sets it before
  // that call.
  doorproc::Door32 drop;

  // Fills in the installation and copies the programs, but leaves the drop file and the user
  // record to Write(). Between the two, a test can still change drop and bbs.
  Node() {
    drop.handle = 7;
    // Lies between the areas' list levels: area 4 asks for 100, so the report marks it as not
    // listed to this caller, while area 3 sets no level.
    drop.security = 50;
    bbs.AddGroup({.num = 1, .name = "Utilities"});
    bbs.AddGroup({.num = 2, .name = "Games"});
    bbs.AddArea({.num = 3, .name = "DOS tools", .group = 1});
    bbs.AddFile(3, {.name = "PKZ204G.EXE", .size = 202574, .description = "PKZIP"});
    bbs.AddFile(3, {.name = "ARJ241.EXE", .size = 120000, .description = "ARJ"});
    bbs.AddArea({.num = 4, .name = "Doors", .group = 2, .listSecurity = 100});
    bbs.AddFile(4, {.name = "LORD.ZIP", .size = 1000});
    // 0x20 is 1 shifted left by 5, the "attribute bit 5" for which the report leaves the area out
    // of searches. That makes the count of areas a search can visit 2 and not 3.
    bbs.AddArea({.num = 5, .name = "Sysop stash", .attrib = 0x20, .group = 1});
    (void)fixture::MakeDirs(node);
    (void)fixture::MakeDirs(bin);
    // Needs the bin directory made just above. This overload of copy_file throws on failure or if
    // the target exists, so a broken set-up cannot pass unnoticed.
    fs::copy_file(BROVEX_EXE, exe);
    fs::copy_file(BROVEX_LOOK_EXE, look);
  }

  // Returns void because the ASSERT macros need it. A failed one marks the test as failed but
  // leaves only this function, so the caller's next statements still run.
  void Write() {
    ASSERT_TRUE(bbs.Write());
    // Name and handle come from drop, so the user record and door32.sys describe the same caller.
    // fileArea 3 is what the report gives as the area read from EXITINFO.BBS.
    testsupport::UserFields u{.name = drop.realName, .handle = drop.alias, .fileArea = 3};
    ASSERT_TRUE(fixture::WriteBytes(node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
    ASSERT_TRUE(fixture::WriteBytes(node + "/door32.sys", doorproc::Door32Text(drop)));
  }

  // Runs the copied door with the node directory as its working directory, because the door looks
  // for door32.sys in the current directory. Extra arguments follow -check: {"-local"} gives
  // "brovex -check -local".
  testsupport::ProcResult Check(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-check"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(exe, args, node, kCleanEnv);
  }
};

TEST(Check, ReportsAWorkingSetup) {
  Node s;
  ASSERT_TRUE(fixture::WriteBytes(s.bin + "/brovex.ini", "; viewer\nview.sh *N @\n"));
  s.Write();
  // Taken after the last set-up write and before the run, so that a difference can only come from
  // the check itself.
  auto before = Snapshot(s.tmp.path());
  auto r = s.Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // Warnings belong in the report on standard output, so standard error stays empty even though
  // this run has one.
  EXPECT_EQ(r.err, "");
  const std::string sys = s.tmp.Join("bbs");
  // The loop deduces one element type from the braces, so the plain literals are wrapped in
  // std::string to match the concatenated ones. Without that the list does not compile.
  for (const std::string& line : {
           "  brovex.ini     " + s.bin + "/brovex.ini",
           std::string("  viewer         view.sh *N @  (line 2)"),
           std::string("  viewtime       60 s (default)"),
           std::string("  log            none (default)"),
           "  door32.sys     " + s.node + "/door32.sys",
           std::string("  comm type      2 (remote)"),
           std::string("  handle         7"),
           std::string("  real name      Test Caller"),
           std::string("  caller link    the inherited socket 7"),
           "  path           " + sys,
           "  found as       the parent of the node directory (" + s.node + ")",
           "  file base      " + sys +
               "/filebase/  (none configured: found beside the system directory)",
           "  FILES.RA       " + sys + "/files.ra",
           std::string("  area           3, from EXITINFO.BBS"),
           std::string("  opens          area 3 \"DOS tools\", 2 files"),
           "  database       " + sys + "/filebase/hdr/fdb3.hdr",
           std::string("  group shown    1 \"Utilities\""),
           "  V runs         view.sh 1 " + sys + "/files/a3/PKZ204G.EXE  (for PKZ204G.EXE)",
           std::string("Areas a search can visit (2; hidden areas are left out)"),
           "      3  DOS tools                           1      2  " + sys +
               "/filebase/hdr/fdb3.hdr",
           "      4  Doors                               2      1  " + sys +
               "/filebase/hdr/fdb4.hdr  (not listed to this caller: list security 100, above "
               "this caller's 50)",
           std::string("      5  Sysop stash                     (left out of searches: "
                       "attribute bit 5)"),
           std::string("  ok: the door opens the caller's area (exit 0)"),
       }) {
    EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
  }
  // Handle 7 is not open at a shell; that is the one warning.
  size_t warn = r.out.find("warning");
  // Equal positions mean that the first warning in the report is the one about the handle. The
  // next check searches from one character further on for a second.
  EXPECT_EQ(r.out.find("warning: handle 7 is not an open socket"), warn) << r.out;
  EXPECT_EQ(r.out.find("warning", warn + 1), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\\'), std::string::npos) << "paths must be native:\n" << r.out;
  // Nothing written: no tag list, no file touched.
  EXPECT_EQ(Snapshot(s.tmp.path()), before);
}

// The built-in viewer is a second program beside the door: a sysop who
// copied the door alone, or kept the look of an older release, hears of
// it from -check, with the fix, and the door still opens (exit 0).
TEST(Check, ReportsTheLookProgramBesideTheDoor) {
  // The expected texts write LOOK for the viewer's path, which is not known until a case has its
  // own Node and temporary directory.
  struct Case {
    std::string name;
    std::function<void(const Node&)> install;
    std::string want;  // the line after "look program", "" for none
  };
  // Asked of the door itself, so a new release needs no change here. The output is taken to be
  // "brovex ", the version and one newline: substr(7, size - 8) skips the 7 leading characters and
  // drops the newline, so "brovex 1.2.3\n", 13 characters long, gives 5 characters, "1.2.3".
  const std::string version = RunProgram(BROVEX_EXE, {"-version"}, "/").out;
  const std::string fix =
      "; copy brovex-look of this release beside brovex: until then V cannot look inside files";
  const std::vector<Case> cases = {
      {"installed", [](const Node&) {}, ""},
      {"missing", [](const Node& n) { fs::remove(n.look); },
       "  warning: the built-in viewer cannot run: stat LOOK: no such file or directory" + fix},
      {"not runnable",
       [](const Node& n) {
         // Takes away the execute bits of owner, group and others. The file is still there, so the
         // stat succeeds and it is the start that fails; without an execute bit, root cannot run
         // it either.
         fs::permissions(n.look,
                         fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                         fs::perm_options::remove);
       },
       "  warning: the built-in viewer cannot run: run LOOK -version: start LOOK: permission "
       "denied" +
           fix},
      {"another release",
       [](const Node& n) {
         fs::remove(n.look);
         // A script that starts and answers like the viewer but with another version, so the case
         // reaches the comparison of versions and not an error on starting.
         ASSERT_TRUE(fixture::WriteBytes(n.look, "#!/bin/sh\necho brovex-look 0.9.0\n"));
         fs::permissions(n.look, fs::perms::owner_all);
       },
       "  warning: the built-in viewer cannot run: LOOK is \"brovex-look 0.9.0\", not the "
       "door's \"brovex-look " +
           version.substr(7, version.size() - 8) + "\"" + fix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new installation for each case, since the cases delete or alter the viewer.
    Node s;
    s.Write();
    c.install(s);
    auto r = s.Check();
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // With a usable viewer the line ends in its version. In the other cases the path stands alone
    // on the line, which the whole-line match below enforces, and the warning follows separately.
    if (c.want.empty()) {
      EXPECT_TRUE(HasLine(r.out, "  look program   " + s.look + " (brovex-look " +
                                     version.substr(7, version.size() - 8) + ")"))
          << r.out;
      continue;
    }
    std::string want = c.want;
    // Replaces until no LOOK is left, as one text can name the path twice ("run LOOK -version:
    // start LOOK"). The path must not contain LOOK in capitals itself, or the loop would not end.
    for (size_t at; (at = want.find("LOOK")) != std::string::npos;) want.replace(at, 4, s.look);
    EXPECT_TRUE(HasLine(r.out, "  look program   " + s.look)) << r.out;
    EXPECT_TRUE(HasLine(r.out, want)) << "want:\n" << want << "\nin:\n" << r.out;
  }
}

// brovex.ini as sysops write it: settings from the first line on, each
// with the line it came from, and a warning for what the door cannot use.
TEST(Check, ListsEverySettingAndWhatItCannotUse) {
  Node s;
  ASSERT_TRUE(fixture::WriteBytes(s.bin + "/brovex.ini",
                                  "log = door.log\nviewtime = 30s\ncolour = blue\n"
                                  "syspath = " +
                                      s.tmp.Join("bbs") + "\nmouse = on\n"));
  s.Write();
  auto r = s.Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const std::string& line : {
           std::string("  viewer         none: V shows the built-in viewer (archive contents, "
                       "text, picture sizes)"),
           "  syspath        " + s.tmp.Join("bbs") + "  (line 4)",
           std::string("  viewtime       60 s  (line 2)"),
           std::string("  log            door.log  (line 1)"),
           std::string("  mouse          on  (line 5)"),
           std::string("  warning: brovex.ini line 2: viewtime = 30s: not a whole number of "
                       "seconds from 0 to 86400: 60 is used"),
           std::string("  warning: brovex.ini line 3: unknown setting \"colour\": ignored"),
           "  found as       syspath in brovex.ini (" + s.tmp.Join("bbs") + ")",
       }) {
    EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
  }
  EXPECT_EQ(r.out.find("V runs"), std::string::npos) << r.out;
  // Without a viewer command "V shows" takes the place of "V runs". Only the start of the line is
  // compared, so HasLine does not fit; the leading newline anchors it.
  EXPECT_NE(r.out.find("\n  V shows        the built-in viewer: "), std::string::npos) << r.out;
}

// A control byte in a value would be cut off or acted on by whatever takes
// it: the setting is refused whole, and keeps its default.
TEST(Check, RefusesAValueHoldingAControlByte) {
  Node s;
  // The length is given because the text holds a NUL, at which a string built from the literal
  // alone would end. The four lines take 14 + 20 + 14 + 12 = 60 bytes, so the number must follow
  // any change to the text.
  ASSERT_TRUE(fixture::WriteBytes(
      s.bin + "/brovex.ini",
      std::string("view\x1b[2J.sh @\nlog = door.log\0.txt\nviewtime = 3\x01\nmouse = off\n", 60)));
  s.Write();
  auto r = s.Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const std::string& line : {
           std::string("  viewer         none: V shows the built-in viewer (archive contents, "
                       "text, picture sizes)"),
           std::string("  viewtime       60 s (default)"),
           std::string("  log            none (default)"),
           std::string("  mouse          off  (line 4)"),
           std::string("  warning: brovex.ini line 1: the viewer command holds a control byte "
                       "(0x1B): ignored, the built-in viewer is used"),
           std::string("  warning: brovex.ini line 2: log holds a control byte (NUL): ignored, "
                       "the default is used"),
           std::string("  warning: brovex.ini line 3: viewtime holds a control byte (0x01): "
                       "ignored, the default is used"),
       }) {
    EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
  }
}

TEST(Check, NamesWhatKeepsTheDoorFromStarting) {
  // In the expected lines @SYS@ and @NODE@ stand for directories that exist only once the case has
  // its Node. The cases leave one obstacle each, and the exit code is the one the report itself
  // names for the door.
  struct Case {
    std::string name;
    std::function<void(Node&)> change;  // after Write
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"no area for the caller",
       [](Node& s) { fs::remove(s.node + "/EXITINFO.BBS"); },
       {},
       1,
       {"  error: could not read current file area from EXITINFO.BBS or USERS.BBS",
        "  failed: the caller's area does not load (exit 1)"}},
      {"area database missing",
       [](Node& s) { fs::remove(s.bbs.HdrPath(3)); },
       {},
       1,
       {"  area           3, from EXITINFO.BBS",
        "  error: file area 3: open FDB header @SYS@/filebase/hdr/fdb3.hdr: open "
        "@SYS@/filebase/hdr/fdb3.hdr: no such file or directory"}},
      {"no door32.sys",
       [](Node& s) { fs::remove(s.node + "/door32.sys"); },
       {},
       1,
       {"  error: the door stops here: \"door32.sys: door32.sys not found in current "
        "directory\" (exit 1); with -local it runs on the local console. The rest of this "
        "check goes on as with -local.",
        "  failed: the door stops before the caller's area: no door32.sys (exit 1)"}},
      {"no door32.sys with -local",
       [](Node& s) { fs::remove(s.node + "/door32.sys"); },
       {"-local"},
       0,
       {"  door32.sys     not found in @NODE@"}},
      {"system directory nowhere",
       [](Node& s) {
         // Both files go, because either one would let the parent of the node directory count as a
         // system directory, and the warning that no candidate holds them would not appear.
         fs::remove(s.tmp.Join("bbs/config.ra"));
         fs::remove(s.tmp.Join("bbs/files.ra"));
       },
       {"-sys=/nonexistent/ele"},
       1,
       {"  path           /nonexistent/ele",
        "  warning: no candidate holds CONFIG.RA or FILES.RA (nor does its parent); the first "
        "is used",
        "  tried          /nonexistent/ele  (-sys)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node s;
    s.Write();
    c.change(s);
    auto r = s.Check(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    // A copy, since the placeholders are replaced in it while the table is const.
    for (std::string line : c.lines) {
      for (const auto& [mark, path] : {std::pair{std::string("@SYS@"), s.tmp.Join("bbs")},
                                       std::pair{std::string("@NODE@"), s.node}}) {
        // Repeats because a line may hold a mark more than once: the missing-database error names
        // the same path twice.
        for (size_t at; (at = line.find(mark)) != std::string::npos;) {
          line.replace(at, mark.size(), path);
        }
      }
      EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
    }
  }
}

// Which of the three links the door takes, and why; a warning where the
// drop file contradicts itself or names a socket this process lacks.
TEST(Check, SaysWhichLinkAndWhy) {
  // An empty warning is itself an expectation: the report may then hold no warning whatever. A
  // change to Node that brings a warning of its own would break those cases.
  struct Case {
    int commType;
    int64_t handle;
    std::string link, warning;
  };
  // Handle -1 with type 2 and handle 0 with type 1 both mean no socket, so the link is standard
  // input and output. Type 0 selects the local console whatever the handle, and only type 2 with
  // handle 7 leads to the socket.
  for (const Case& c : std::vector<Case>{
           {2, -1,
            "the caller on standard input and output (comm type 2 with handle -1, no socket: "
            "the BBS runs under a telnet daemon and the door inherits the caller's connection)",
            ""},
           {1, 0,
            "the caller on standard input and output (comm type 1 with handle 0, no socket: "
            "the BBS runs under a telnet daemon and the door inherits the caller's connection)",
            ""},
           {0, 7, "the local console (comm type 0)",
            "comm type 0 says the caller is local, but the handle is 7: the door uses the "
            "local console and a caller on that socket sees nothing"},
           {2, 7, "the inherited socket 7",
            "handle 7 is not an open socket of this process: started by the BBS, the door would "
            "stop with \"socket: invalid socket handle\". At a shell that is expected; from the "
            "BBS, the menu entry must keep the caller's connection open for the door (on "
            "Windows: flag *Y, *W or *Z)"},
       }) {
    SCOPED_TRACE(c.link);
    Node s;
    // Set before Write(), which puts these values into door32.sys.
    s.drop.commType = c.commType;
    s.drop.handle = c.handle;
    s.Write();
    auto r = s.Check();
    // Holds for the warned cases as well: a doubtful link is reported but does not change the exit
    // code.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(HasLine(r.out, "  caller link    " + c.link)) << r.out;
    if (c.warning.empty()) {
      EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    } else {
      EXPECT_TRUE(HasLine(r.out, "  warning: " + c.warning)) << r.out;
    }
  }
}

// A drop file the door cannot use stops it; -check says so as the door would.
TEST(Check, ADropFileThatIsNotOneStopsTheDoor) {
  Node s;
  s.Write();
  // Overwrites the good file from Write(), so the rest of the installation is sound and the drop
  // file alone causes the exit code 1.
  ASSERT_TRUE(fixture::WriteBytes(s.node + "/door32.sys", "COM1\r\n7\r\n"));
  auto r = s.Check();
  EXPECT_EQ(r.exitCode, 1) << r.out;
  // The fault is reported twice: here as the state of the file, and below as the error that ends
  // the door, with its exit code.
  EXPECT_TRUE(
      HasLine(r.out, "  door32.sys     cannot be read: comm type on line 1 is not a number"))
      << r.out;
  EXPECT_TRUE(HasLine(r.out,
                      "  error: the door stops here: \"door32.sys: comm type on line 1 is "
                      "not a number\" (exit 1); with -local it runs on the local console. "
                      "The rest of this check goes on as with -local."))
      << r.out;
}

TEST(Check, ListedInTheUsage) {
  // An empty directory is enough: the usage needs neither a drop file nor an installation.
  testsupport::TempDir t;
  auto r = RunProgram(BROVEX_EXE, {"-h"}, t.path(), kCleanEnv);
  EXPECT_EQ(r.exitCode, 0);
  // The usage goes to standard error although the exit code is 0. The newline right after the
  // option means it stands there without an argument.
  EXPECT_NE(r.err.find("  -check\n"), std::string::npos) << r.err;
}

// What S counts from: the last call and where it was read, the areas in
// the host's new-files scan, and the caller's marks.
TEST(Check, ShowsTheLastCallAndTheMarks) {
  Node s;
  // areas[0] is area 3, the first one added. Bit 0 puts it in the new-files scan, and it is the
  // caller's only area, since area 4 asks for level 100 and area 5 is hidden: hence "1 of the
  // caller's 1 areas". It has to be set before Write().
  s.bbs.areas[0].attrib = 0x01;
  s.Write();
  testsupport::UserFields u{.name = s.drop.realName, .handle = s.drop.alias, .fileArea = 3};
  u.lastDate = "12-05-26";
  // Replaces the record from Write() with one for the same caller that also has a last-call date.
  ASSERT_TRUE(fixture::WriteBytes(s.node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
  const std::string marks = s.tmp.Join("bbs/brovex.mrk/1");
  // Each node file marks a different area, 3 here and 4 in the next, so the report has to add up
  // both files to reach 2 areas marked.
  ASSERT_TRUE(fixture::WriteBytes(marks + "/node1.mrk", "brovex marks 1\r\n3 1700000000\r\n"));
  ASSERT_TRUE(fixture::WriteBytes(marks + "/node2.mrk", "brovex marks 1\r\n4 1700000000\r\n"));
  auto r = s.Check();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const std::string& line : {
           std::string("  last call      12-05-26, from EXITINFO.BBS"),
           std::string("  new-files scan 1 of the caller's 1 areas (FILES.RA attribute bit 0; "
                       "S with G or L searches these)"),
           "  marks          " + marks + "  (2 areas marked, 2 node files)",
       }) {
    EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
  }

  // A record without a readable date, and a caller without marks.
  u.lastDate = "garbled";
  ASSERT_TRUE(fixture::WriteBytes(s.node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
  // Removes the whole marks tree; the report still names the directory where the marks would be,
  // with "(none yet)".
  std::filesystem::remove_all(s.tmp.Join("bbs/brovex.mrk"));
  r = s.Check();
  for (const std::string& line : {
           std::string("  last call      none readable (\"garbled\" in EXITINFO.BBS): S lists "
                       "the last 7 days"),
           "  marks          " + marks + "  (none yet)",
       }) {
    EXPECT_TRUE(HasLine(r.out, line)) << "missing line:\n" << line << "\nin:\n" << r.out;
  }
}

}  // namespace
