// The caller hangs up, at any moment of a session: in the middle of a frame,
// inside an escape sequence, at a prompt, in the help, the peek and the
// pager, during a search and while the tag list is being saved; by an
// orderly close and by a reset. Every time the door must end by itself with
// exit code 0, and taglist.ra must hold a whole list: the one before the
// last toggle or the one after it, never a torn one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "elebbs/taglist.h"
#include "support/doorscreen.h"
#include "support/fixture_users.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::TagListRecord;

constexpr int kFiles = 60;
const std::vector<std::string> kOldTags = {"OLDA.ZIP", "OLDB.ZIP"};

std::string fileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
  return name;
}

void install(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  d.bbs.AddArea({.num = 4, .name = "More", .group = 1});
  for (int i = 0; i < kFiles; ++i) {
    d.bbs.AddFile(3, {.name = fileName(i),
                      .size = static_cast<uint32_t>(100 + i),
                      .description = "File number " + std::to_string(i) + "\nsecond line"});
    d.bbs.AddFile(4, {.name = "MORE" + std::to_string(i) + ".ZIP", .size = 7});
  }
  d.CallerIn(3);
  std::string tags;
  for (const std::string& n : kOldTags) tags += TagListRecord({.name = n, .area = 9});
  (void)fixture::WriteBytes(d.node + "/taglist.ra", tags);
  std::string view;
  for (int i = 0; i < 60; ++i) view += "viewer line " + std::to_string(i) + "\n";
  (void)fixture::WriteBytes(d.node + "/brovex.ini", "printf '" + view + "' #@\n");
}

// The names in taglist.ra, or a marker when it is not whole records.
std::vector<std::string> tagNames(const std::string& node) {
  std::string bytes = testsupport::ReadAll(node + "/taglist.ra");
  if (bytes.size() % elebbs::kTagRecordSize != 0)
    return {"<torn: " + std::to_string(bytes.size()) + " bytes>"};
  std::vector<std::string> names;
  auto tags = elebbs::LoadTagList(node);
  if (!tags) return {"<unreadable>"};
  for (const auto& t : *tags) names.push_back(t.Name);
  return names;
}

std::vector<std::string> plus(std::vector<std::string> v, const std::vector<std::string>& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

struct Point {
  const char* name;
  // Plays the session up to the moment of the hang-up.
  std::function<void(DoorScreen&)> lead;
  // The lists taglist.ra may hold afterwards.
  std::vector<std::vector<std::string>> lists;
};

TEST(HangUp, AtEveryPointOfASession) {
  const auto untouched = std::vector<std::vector<std::string>>{kOldTags};
  const std::vector<Point> points = {
      {"idle at the first frame", [](DoorScreen&) {}, untouched},
      {"mid-frame, keys still queued",
       [](DoorScreen& d) {
         std::string keys;
         for (int i = 0; i < 40; ++i) keys += i % 2 ? "\x1b[6~" : "\x1b[5~";
         d.Send(keys);
       },
       untouched},
      {"inside an escape sequence", [](DoorScreen& d) { d.Send("\x1b["); }, untouched},
      {"at the days prompt",
       [](DoorScreen& d) {
         d.Send("n");
         ASSERT_TRUE(d.WaitText("New files, days:"));
         d.Send("12");
       },
       untouched},
      {"at the scope prompt",
       [](DoorScreen& d) {
         d.Send("k");
         ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
         d.Send("number\r");
         ASSERT_TRUE(d.WaitText("Scope:"));
       },
       untouched},
      {"in the help",
       [](DoorScreen& d) {
         d.Send("?");
         ASSERT_TRUE(d.WaitText(" Press any key to return"));
       },
       untouched},
      {"in the peek",
       [](DoorScreen& d) {
         d.Send("\t");
         ASSERT_TRUE(d.WaitFor([](const testsupport::VtScreen& s) { return s.At(2, 2).bg == 7; }));
       },
       untouched},
      {"in the pager",
       [](DoorScreen& d) {
         d.Send("v");
         ASSERT_TRUE(d.WaitText(" Pg 1/"));
         d.Send("\x1b[B");
       },
       untouched},
      {"during a search", [](DoorScreen& d) { d.Send("w*.zip\rL"); }, untouched},
      {"in a search result, tagging",
       [](DoorScreen& d) {
         d.Send("k");
         ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
         d.Send("number 17\r");
         ASSERT_TRUE(d.WaitText("Scope:"));
         d.Send("a");
         ASSERT_TRUE(d.WaitText(" Key number 17 / Area (1) "));
         d.Send(" ");
       },
       {kOldTags, plus(kOldTags, {"FILE17.ZIP"})}},
      {"while the tag list is saved",
       [](DoorScreen& d) { d.Send(" "); },
       {kOldTags, plus(kOldTags, {"FILE00.ZIP"})}},
      {"after tags and an untag",
       [](DoorScreen& d) {
         d.Send(" ");
         ASSERT_TRUE(d.WaitFor([&](const testsupport::VtScreen&) {
           return d.Counters() == "2/60 P1/3 T:1";
         })) << d.Counters();
         d.Send(" ");
         ASSERT_TRUE(d.WaitFor(
             [&](const testsupport::VtScreen&) { return d.Counters() == "3/60 P1/3 T:2"; }));
         d.Send("\x1b[A\x1b[A ");
       },
       {plus(kOldTags, {"FILE01.ZIP"}), plus(kOldTags, {"FILE00.ZIP", "FILE01.ZIP"})}},
  };

  for (const Point& p : points) {
    for (bool reset : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (reset ? ", reset" : ", close"));
      DoorScreen d;
      install(d);
      ASSERT_TRUE(d.Start());
      p.lead(d);
      if (::testing::Test::HasFatalFailure()) return;
      d.door->HangUp(reset);
      // Generous: this catches a door that stays, not a slow one.
      EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();

      std::vector<std::string> names = tagNames(d.node);
      bool known = false;
      for (const auto& l : p.lists) known = known || names == l;
      EXPECT_TRUE(known) << ::testing::PrintToString(names);
      // A save cut short leaves nothing half-written beside the list either.
      for (const auto& e : std::filesystem::directory_iterator(d.node))
        EXPECT_EQ(e.path().filename().string().find("taglist.ra.tmp"), std::string::npos);
    }
  }
}

}  // namespace

namespace {

// On the Linux host the caller is the door's standard input and output. An
// output whose reader has gone (a pipe closed at the far end) is the caller
// hanging up, not an error of the door's.
TEST(HangUp, ClosedStandardOutput) {
  DoorScreen d;
  d.bbs.AddArea({.num = 1, .name = "Docs"});
  d.bbs.AddFile(1, {.name = "README.TXT", .size = 5, .description = "Read me"});
  d.CallerIn(1);
  ASSERT_TRUE(d.bbs.Write());
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", "view @\nlog = door.log\n"));
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/door32.sys",
                                  doorproc::Door32Text({.commType = 2, .handle = -1})));
  int keys[2], screen[2];
  ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(screen, O_CLOEXEC), 0);
  ::close(screen[0]);  // nobody reads the screen
  auto door = testsupport::Process::Start({.exe = BROVEX_EXE,
                                           .cwd = d.node,
                                           .env = {"RA", "RABBS", "ELE", "ELEBBS"},
                                           .in = keys[0],
                                           .out = screen[1]});
  ::close(keys[0]);
  ::close(screen[1]);
  ASSERT_TRUE(door) << door.error().Text();
  EXPECT_EQ((*door)->Wait(10s), 0) << (*door)->Err();
  ::close(keys[1]);
  std::string log = testsupport::ReadAll(d.node + "/door.log");
  EXPECT_TRUE(log.ends_with(" end: hang-up\n")) << log;
}

}  // namespace
