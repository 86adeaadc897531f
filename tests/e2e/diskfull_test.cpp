// The disk refuses the tag list while a caller browses: the door runs under
// a file-size limit of zero, as on a full disk, so every save fails. The
// caller keeps browsing and tagging (the list lives on in memory), the old
// taglist.ra stays as it was, and Q still ends the door with 0.
#include <gtest/gtest.h>

#include "support/doorscreen.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

TEST(DiskFull, TaggingGoesOnAndTheOldListStays) {
  DoorScreen d;
  d.bbs.AddArea({.num = 3, .name = "Utilities"});
  for (const char* n : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"})
    d.bbs.AddFile(3, {.name = n, .size = 10, .description = std::string("File ") + n});
  d.CallerIn(3);
  const std::string old = testsupport::TagListRecord({.name = "OLD.ZIP", .area = 9});
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/taglist.ra", old));
  d.opt.exe = "/bin/sh";
  d.opt.args = {"-c", std::string("ulimit -f 0 && exec ") + BROVEX_EXE};
  ASSERT_TRUE(d.Start());

  d.Send(" ");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "2/3 P1/1 T:1"; }))
      << d.Counters() << d.door->Stderr();
  d.Send(" ");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "3/3 P1/1 T:2"; }))
      << d.Counters();
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra"), old);
  EXPECT_TRUE(d.door->Running());

  d.Send("Q");
  EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra"), old);
}

}  // namespace
