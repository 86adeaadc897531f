// The callers' marks on disk: the same caller on two nodes at once, and a
// door killed while it writes them, with the door's own file system in
// child processes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "elebbs/marks.h"
#include "support/proc.h"
#include "support/random.h"
#include "support/tempdir.h"
#include "sys/clock.h"

namespace {

using elebbs::Marks;
using testsupport::TempDir;

TEST(Marks, TextRoundTripAndDamage) {
  Marks m{{3, 1700000000}, {65535, 1}};
  EXPECT_EQ(elebbs::FormatMarks(m), "brovex marks 1\r\n3 1700000000\r\n65535 1\r\n");
  EXPECT_EQ(elebbs::ParseMarks(elebbs::FormatMarks(m)), m);
  // Lines that are no mark are passed over; the same area twice keeps the
  // later mark.
  EXPECT_EQ(elebbs::ParseMarks("brovex marks 1\n3 100\n0 5\n70000 5\n4 -1\n4 x\n\x01\n3 50\n7 9"),
            (Marks{{3, 100}, {7, 9}}));
}

// A mark later than now on disk is damage; the next save of the node's
// file writes it back as now rather than carrying it on.
TEST(Marks, ASaveBringsMarksFromTheFutureBack) {
  TempDir t;
  const std::string sys = t.Mkdir("bbs");
  t.Write("bbs/brovex.mrk/7/node1.mrk",
          "brovex marks 1\r\n3 9223372036854775807\r\n4 4102444800\r\n");
  const int64_t before = elebbs::UnixSeconds(sys::Now());
  ASSERT_TRUE(elebbs::SaveMarks(sys, 7, 1, Marks{{5, 1700000000}}));
  const int64_t after = elebbs::UnixSeconds(sys::Now());
  Marks m = elebbs::LoadMarks(sys, 7);
  ASSERT_EQ(m.size(), 3u);
  for (uint16_t area : {uint16_t{3}, uint16_t{4}}) {
    EXPECT_GE(m[area], before) << area;
    EXPECT_LE(m[area], after) << area;
  }
  EXPECT_EQ(m[5], 1700000000);
}

// Two doors of one caller at once, on nodes 1 and 2, each saving its
// own area's mark over and over and one shared area's: every save of
// either is kept, none is undone by the other.
TEST(Marks, OneCallerOnTwoNodesAtOnce) {
  TempDir t;
  const std::string sys = t.Mkdir("bbs");
  constexpr int kSaves = 150;
  std::vector<std::unique_ptr<testsupport::Process>> doors;
  for (int node : {1, 2}) {
    auto child = testsupport::Process::Fork({}, [&, node] {
      for (int i = 1; i <= kSaves; ++i) {
        Marks add{{static_cast<uint16_t>(node), i}, {9, i * 10 + node}};
        if (!elebbs::SaveMarks(sys, 42, node, add)) return 2;
      }
      return 0;
    });
    ASSERT_TRUE(child) << child.error().Text();
    doors.push_back(std::move(*child));
  }
  // Meanwhile what a third door would read never moves back.
  Marks seen;
  while (doors[0]->Running() || doors[1]->Running()) {
    Marks now = elebbs::LoadMarks(sys, 42);
    for (const auto& [area, mark] : seen) EXPECT_GE(now[area], mark) << "area " << area;
    seen = now;
  }
  for (auto& d : doors) EXPECT_EQ(d->Wait(std::chrono::seconds(30)), 0);
  EXPECT_EQ(elebbs::LoadMarks(sys, 42), (Marks{{1, kSaves}, {2, kSaves}, {9, kSaves * 10 + 2}}));
  EXPECT_TRUE(elebbs::LoadMarks(sys, 43).empty());
}

// A door killed outright while it writes leaves the marks whole: the old
// ones or the new, never a torn file; a temporary file it may leave is
// cleared by the node's next save.
TEST(Marks, KilledMidWriteLeavesThemWhole) {
  TempDir t;
  const std::string sys = t.Mkdir("bbs");
  ASSERT_TRUE(elebbs::SaveMarks(sys, 7, 1, {{1, 1}}));
  const std::string dir = t.Join("bbs/brovex.mrk/7");
  testsupport::Rand rnd(27);
  int64_t last = 1;
  for (int kill = 0; kill < 20; ++kill) {
    auto child = testsupport::Process::Fork({}, [&] {
      // Many areas, so that a write takes a while.
      for (int64_t i = last + 1;; ++i) {
        Marks add;
        for (uint16_t a = 1; a <= 2000; ++a) add[a] = i;
        (void)elebbs::SaveMarks(sys, 7, 1, add);
      }
      return 0;
    });
    ASSERT_TRUE(child) << child.error().Text();
    std::this_thread::sleep_for(std::chrono::microseconds(rnd.Between(0, 20000)));
    (*child)->Kill();
    std::string text = testsupport::ReadAll(dir + "/node1.mrk");
    EXPECT_TRUE(text.starts_with("brovex marks 1\r\n") && text.ends_with("\r\n"))
        << "kill " << kill;
    Marks m = elebbs::ParseMarks(text);
    ASSERT_FALSE(m.empty()) << "kill " << kill;
    EXPECT_GE(m[1], last) << "kill " << kill;
    // Every area of one write carries the same mark: the file is one write.
    for (const auto& [area, mark] : m) {
      if (area > 1) {
        EXPECT_EQ(mark, m[1]) << "kill " << kill << " area " << area;
      }
    }
    last = m[1];
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      left.push_back(e.path().filename());
    }
    for (const std::string& l : left) {
      EXPECT_TRUE(l == "node1.mrk" || l.starts_with("node1.mrk.tmp")) << l;
    }
  }
  ASSERT_TRUE(elebbs::SaveMarks(sys, 7, 1, {{1, last + 1}}));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"node1.mrk"});
}

}  // namespace
