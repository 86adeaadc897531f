// The sysop's log: each event's line as the sysop reads it, where the file
// is, a log that cannot be written, and nodes appending to one file at once.
#include "elebbs/doorlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "base/text.h"
#include "elebbs/ini.h"
#include "support/entries.h"
#include "support/scriptstream.h"
#include "support/tempdir.h"
#include "sys/append.h"
#include "sys/fs.h"
#include "sys/localtime.h"
#include "ui/app.h"
#include "ui/screens.h"
#include "ui/visit.h"

namespace {

using elebbs::DoorLog;
using elebbs::EndReason;

// Local readings survive the round trip in any time zone, so the stamp is
// known without pinning the zone.
sys::Time At(int hour, int minute, int second) {
  return sys::FromLocal(
      {.year = 2026, .month = 12, .day = 15, .hour = hour, .minute = minute, .second = second});
}

std::vector<std::string> Lines(const std::string& path) {
  std::string all = testsupport::ReadAll(path);
  std::vector<std::string> out;
  for (std::string& l : base::SplitLines(all).lines) {
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

TEST(DoorLog, EachEventOneLine) {
  struct Case {
    std::string name;
    std::function<void(DoorLog&)> event;
    std::string line;  // after "2026-12-15 14:02:11 node 3 "
  };
  const base::Error exit3 = base::NewError("exit status 3");
  const std::vector<Case> cases = {
      {"start", [](DoorLog& l) { l.Start("Jane Caller", 1, "MS-DOS Utilities", "socket 7"); },
       "start: caller Jane Caller, area 1 \"MS-DOS Utilities\", link socket 7"},
      {"tag", [](DoorLog& l) { l.Tag(true, "PKZ204G.EXE", 1, "MS-DOS Utilities"); },
       "tag: PKZ204G.EXE, area 1 \"MS-DOS Utilities\""},
      {"untag, area without a name", [](DoorLog& l) { l.Tag(false, "a long name.zip", 12, ""); },
       "untag: a long name.zip, area 12"},
      {"keyword search by its title", [](DoorLog& l) { l.Search("Key zip / All", 12); },
       "search: keyword \"zip\", scope All, 12 found"},
      {"a keyword holding the separator", [](DoorLog& l) { l.Search("Key a / b / Group", 0); },
       "search: keyword \"a / b\", scope Group, 0 found"},
      {"wildcard search", [](DoorLog& l) { l.Search("Wild *.zip / Area", 3); },
       "search: file name \"*.zip\", scope Area, 3 found"},
      {"days search", [](DoorLog& l) { l.Search("New 7 days / All", 30000); },
       "search: new files \"7 days\", scope All, 30000 found"},
      {"viewer ran", [](DoorLog& l) { l.View("unzip -l \"/f/a.zip\"", nullptr); },
       "view: unzip -l \"/f/a.zip\", exit status 0"},
      {"viewer failed", [&](DoorLog& l) { l.View("view.sh x", &exit3); },
       "view: view.sh x, exit status 3"},
      {"quit", [](DoorLog& l) { l.End(); }, "end: quit"},
      {"idle limit",
       [](DoorLog& l) {
         l.NoInput(base::Wrap("read", base::ErrDeadline()));
         l.End();
       },
       "end: idle limit"},
      {"hang-up",
       [](DoorLog& l) {
         l.NoInput(base::ErrEOF());
         l.End();
       },
       "end: hang-up"},
      {"time limit",
       [](DoorLog& l) {
         l.Ending(EndReason::TimeLimit);
         l.End();
       },
       "end: time limit"},
      {"a read that failed otherwise",
       [](DoorLog& l) {
         l.NoInput(base::NewError("read socket: connection reset"));
         l.End();
       },
       "end: error: read socket: connection reset"},
      {"the browser's error wins",
       [](DoorLog& l) {
         l.NoInput(base::ErrEOF());
         l.End(base::Fail("write: broken pipe"));
       },
       "end: error: write: broken pipe"},
      {"start-up failure", [](DoorLog& l) { l.Failed("file area 3: FILES.RA not found"); },
       "end: error: file area 3: FILES.RA not found"},
      {"control bytes in names", [](DoorLog& l) { l.Tag(true, "A\nB\x1b[2J.ZIP", 1, "x\ry"); },
       "tag: A?B?[2J.ZIP, area 1 \"x?y\""},
  };
  for (const Case& c : cases) {
    testsupport::TempDir tmp;
    DoorLog log(tmp.Join("brovex.log"), "", 3, [] { return At(14, 2, 11); });
    c.event(log);
    EXPECT_EQ(Lines(tmp.Join("brovex.log")),
              std::vector<std::string>{"2026-12-15 14:02:11 node 3 " + c.line})
        << c.name;
  }
}

TEST(DoorLog, AppendsAndEndsOnce) {
  testsupport::TempDir tmp;
  std::string path = tmp.Write("brovex.log", "2026-12-14 09:00:00 node 1 end: quit\n");
  DoorLog log(path, "", 2, [] { return At(9, 5, 0); });
  log.Start("Jane", 1, "Files", "local console");
  log.End();
  log.End(base::Fail("ignored"));  // start-up's own end after the browser's
  EXPECT_EQ(Lines(path), (std::vector<std::string>{
                             "2026-12-14 09:00:00 node 1 end: quit",
                             "2026-12-15 09:05:00 node 2 start: caller Jane, area 1 \"Files\", "
                             "link local console",
                             "2026-12-15 09:05:00 node 2 end: quit"}));
}

TEST(DoorLog, PathFromSettings) {
  testsupport::TempDir tmp;
  std::string node = tmp.Mkdir("node4");
  // A relative path is the node directory's; an absolute one stands.
  DoorLog rel = elebbs::OpenDoorLog(elebbs::ParseINI("log = logs/door.log\n"), node, 4);
  EXPECT_EQ(sys::Native(rel.Path()), sys::Native(node + "/logs/door.log"));
  std::string abs = tmp.Join("all.log");
  EXPECT_EQ(
      sys::Native(elebbs::OpenDoorLog(elebbs::ParseINI("view @\nLOG=" + abs), node, 4).Path()),
      sys::Native(abs));

  // No setting, or an empty one: off, and nothing is written anywhere.
  for (std::string ini : {"view @\n", "view @\nlog =\n", "; log = x.log\n"}) {
    DoorLog off = elebbs::OpenDoorLog(elebbs::ParseINI(ini), node, 4);
    EXPECT_FALSE(off.On()) << ini;
    off.Start("Jane", 1, "Files", "socket 5");
    off.End();
  }
  EXPECT_TRUE(sys::ListDir(node)->empty());
  elebbs::NoLog()->Tag(true, "X.ZIP", 1, "Files");
  elebbs::NoLog()->End();
}

TEST(DoorLog, UnwritableLogNeverStopsTheDoor) {
  testsupport::TempDir tmp;
  // A directory that does not exist, and a path that is a directory.
  for (std::string path : {tmp.Join("missing/dir/brovex.log"), tmp.Mkdir("adir")}) {
    DoorLog log(path, "", 1);
    log.Start("Jane", 1, "Files", "socket 5");
    log.End();
    // The append's own error names the file, in the platform's spelling.
    base::Status s = sys::AppendLine(path, "x");
    ASSERT_FALSE(s) << path;
    EXPECT_NE(s.error().Text().find(sys::Native(path)), std::string::npos) << s.error().Text();
  }
}

// The browser notes why it ends wherever a read of the caller's keys fails,
// the prompts' and the help's reads included; the script's time passes
// without real waiting.
TEST(DoorLog, BrowserEndReasons) {
  using std::chrono::minutes;
  struct Case {
    std::string name;
    std::function<void(testsupport::ScriptStream&)> script;
    std::string end;
  };
  const std::vector<Case> cases = {
      {"Q", [](auto& s) { s.Then("\x1b[B").Then("q"); }, "end: quit"},
      {"thirty idle minutes", [](auto& s) { s.Then("\x1b[B").Then("q", minutes(31)); },
       "end: idle limit"},
      {"five idle minutes at a prompt", [](auto& s) { s.Then("k").Then("x", minutes(6)); },
       "end: idle limit"},
      {"hang-up", [](auto& s) { s.Then("\x1b[B"); }, "end: hang-up"},
      {"hang-up in the help", [](auto& s) { s.Then("?"); }, "end: hang-up"},
      {"a read error",
       [](auto& s) { s.Then("\x1b[B").EndWith(base::NewError("read socket: no route to host")); },
       "end: error: read socket: no route to host"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir tmp;
    elebbs::LoadedArea ctx;
    ctx.Entries = testsupport::MakeList({{.ShortName = "A.ZIP"}, {.ShortName = "A.ZIP"}});
    testsupport::ScriptStream out;
    c.script(out);
    comm::Keyboard kbd;
    DoorLog log(tmp.Join("brovex.log"), "", 1);
    ui::Visit visit({.area = &ctx, .log = &log});
    ui::App app({.out = &out, .kbd = &kbd, .log = &log});
    log.End(ui::Browse(app, visit));
    std::vector<std::string> lines = Lines(tmp.Join("brovex.log"));
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(lines[0].ends_with(" node 1 " + c.end)) << c.name << ": " << lines[0];
  }
}

TEST(DoorLog, NodesSharingOneFileNeverInterleave) {
#ifdef _WIN32
  // Windows appends a FILE_APPEND_DATA write whole, but Wine, where this
  // build's tests run, loses some of many writes racing to one file's end.
  GTEST_SKIP() << "append atomicity is the platform's; checked on POSIX";
#endif
  testsupport::TempDir tmp;
  std::string path = tmp.Join("shared.log");
  constexpr int kNodes = 4, kLines = 400;
  // A long name makes each line a few hundred bytes: torn writes would show.
  std::string name(300, 'N');
  std::vector<std::thread> nodes;
  for (int n = 1; n <= kNodes; ++n) {
    nodes.emplace_back([&, n] {
      DoorLog log(path, "", n, [] { return At(12, 0, 0); });
      for (int i = 0; i < kLines; ++i) log.Tag(true, name + std::to_string(i), 1, "Files");
    });
  }
  for (auto& t : nodes) t.join();
  std::vector<std::string> lines = Lines(path);
  ASSERT_EQ(lines.size(), size_t{kNodes * kLines});
  std::set<std::string> seen;
  for (const std::string& l : lines) {
    ASSERT_TRUE(l.starts_with("2026-12-15 12:00:00 node ")) << l;
    ASSERT_NE(l.find(": " + name), std::string::npos) << l;
    ASSERT_TRUE(l.ends_with(", area 1 \"Files\"")) << l;
    seen.insert(l);
  }
  EXPECT_EQ(seen.size(), lines.size());
}

}  // namespace
