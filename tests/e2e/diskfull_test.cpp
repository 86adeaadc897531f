// A tag list the disk refuses while a caller browses: the door runs under a
// file-size limit of zero, as on a full disk, or finds a directory where
// taglist.ra belongs. The BBS sends the caller what taglist.ra holds, so the
// screen must show that and not the toggle: the toggle is undone, the reason
// flashed, the old list stays as it was, and Q still ends the door with 0.
// A full list says so rather than ignoring Space.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/doorscreen.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

void install(DoorScreen& d) {
  d.bbs.AddArea({.num = 3, .name = "Utilities"});
  for (const char* n : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"})
    d.bbs.AddFile(3, {.name = n, .size = 10, .description = std::string("File ") + n});
  d.CallerIn(3);
}

TEST(TagNotSaved, TheToggleIsUndoneAndTheReasonShown) {
  struct Case {
    const char* name;
    const char* reason;
    const char* tagged;  // the list's own count, from the old file
  } cases[] = {{"disk full", "file too large", "Files: 1"},
               {"directory in its place", "is a directory", "Files: 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    install(d);
    const std::string old = testsupport::TagListRecord({.name = "OLD.ZIP", .area = 9});
    if (std::string_view(c.name) == "disk full") {
      ASSERT_TRUE(fixture::WriteBytes(d.node + "/taglist.ra", old));
      d.opt.exe = "/bin/sh";
      d.opt.args = {"-c", std::string("ulimit -f 0 && exec ") + BROVEX_EXE};
    } else {
      ASSERT_TRUE(fixture::MakeDirs(d.node + "/taglist.ra"));
    }
    ASSERT_TRUE(d.Start());

    d.Send(" ");
    ASSERT_TRUE(d.WaitText(std::string("Tag list not saved: ") + c.reason)) << d.screen.Dump();
    ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return !d.Counters().empty(); }));
    EXPECT_EQ(d.Counters(), "1/3 P1/1 T:0");
    EXPECT_TRUE(d.screen.Contains(c.tagged));
    EXPECT_TRUE(d.door->Running());

    d.Send("Q");
    EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();
    if (std::string_view(c.name) == "disk full") {
      EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra"), old);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(d.node + "/taglist.ra"));
    }
  }
}

TEST(TagNotSaved, AFullListSaysSo) {
  DoorScreen d;
  install(d);
  std::string full;
  for (int i = 0; i < 100; ++i) {
    full += testsupport::TagListRecord({.name = "F" + std::to_string(i) + ".ZIP", .area = 9});
  }
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/taglist.ra", full));
  ASSERT_TRUE(d.Start());
  d.Send(" ");
  ASSERT_TRUE(d.WaitText("Tag list is full (100 files)")) << d.screen.Dump();
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return !d.Counters().empty(); }));
  EXPECT_EQ(d.Counters(), "1/3 P1/1 T:0");
  d.Send("Q");
  EXPECT_EQ(d.door->Wait(10s), 0);
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra"), full);
}

}  // namespace
