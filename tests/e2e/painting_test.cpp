// The screen the caller is sent piece by piece stays the screen a whole
// repaint shows. Two doors run on the same installation and get the same
// random walk of keys (moving, paging, tagging, searches and their
// listings, help, peek, Ctrl-L): the first only the keys, so its frames
// are differences built on differences; the second Ctrl-L after every
// action as well, so its last frame is whole. After every action the first
// caller's screen must equal, cell for cell and colours included, the
// screen the second door's whole frame draws on a fresh terminal.
#include <gtest/gtest.h>


#include "support/dates.h"
#include "support/doorscreen.h"
#include "support/random.h"

namespace {

using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr const char* kWords[] = {"archive", "utility", "game",  "demo",   "modem", "terminal",
                                  "editor",  "viewer",  "virus", "packer", "font",  "music"};

// Two areas of one group, with names of every length, descriptions of no
// line to more than fit, and a few files marked missing.
void install(DoorScreen& d) {
  testsupport::Rand rnd(4711);
  auto pick = [&rnd](int lo, int hi) { return rnd.Int(lo, hi); };
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  d.bbs.AddArea({.num = 4, .name = "Games", .group = 1});
  for (uint16_t area : {uint16_t{3}, uint16_t{4}}) {
    int files = area == 3 ? 50 : 23;
    for (int i = 0; i < files; ++i) {
      fixture::FileSpec f;
      f.name = std::string(area == 3 ? "U" : "G") + std::to_string(i) + ".ZIP";
      if (pick(0, 4) == 0)
        f.longName = std::string(static_cast<size_t>(pick(20, 60)), 'n') + ".zip";
      f.size = static_cast<uint32_t>(pick(0, 9'000'000));
      f.fileDate = DaysAgo(pick(0, 60));
      f.timesDL = static_cast<uint16_t>(pick(0, 300));
      if (pick(0, 9) == 0) f.attrib = 0x20;
      int lines = pick(0, 18);
      for (int l = 0; l < lines; ++l) {
        int words = pick(1, 9);
        for (int w = 0; w < words; ++w) {
          f.description += kWords[pick(0, 11)];
          f.description += w + 1 < words ? " " : "";
        }
        f.description += "\n";
      }
      d.bbs.AddFile(area, f);
    }
  }
  d.CallerIn(3, 1);
}

TEST(Painting, DifferencesShowWhatAWholeFrameShows) {
  DoorScreen a, b;
  install(a);
  install(b);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());

  testsupport::Rand rnd(20261215);
  auto pick = [&rnd](int lo, int hi) { return rnd.Int(lo, hi); };
  const char* moves[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D",  "\x1b[5~", "\x1b[6~",
                         "\x1b[H", "\x1b[F", "\x1bOA", "\x1b[1~", "\x1b[4~", "\x1b[6;5~"};
  const char* scopes = "AGL";
  bool listing = false;
  std::string lastKeys;
  for (int step = 0; step < 500; ++step) {
    std::string keys;
    int kind = pick(0, 99);
    if (kind < 50) {
      keys = moves[pick(0, 11)];
    } else if (kind < 65) {
      keys = " ";
    } else if (kind < 70) {
      keys = std::string("K") + kWords[pick(0, 11)] + "\r" + scopes[pick(0, 2)];
      listing = true;
    } else if (kind < 73) {
      keys = "N" + std::to_string(pick(1, 40)) + "\r" + scopes[pick(0, 2)];
      listing = true;
    } else if (kind < 76) {
      keys = std::string("W") + (pick(0, 1) ? "U1*" : "*.ZIP") + "\r" + scopes[pick(0, 2)];
      listing = true;
    } else if (kind < 80) {
      keys = "?x";
    } else if (kind < 85) {
      keys = "\tz";
    } else if (kind < 90) {
      keys = "\x0c";
    } else if (listing) {
      keys = pick(0, 5) == 0 ? "\x1b" : pick(0, 1) ? "q" : "c";
      listing = false;
    } else {
      // C is ignored in the area's own list; A opens the area list, which
      // Q leaves.
      keys = pick(0, 1) ? std::string("c") : std::string("a") + moves[pick(0, 11)] + "q";
    }

    size_t mark = b.door->Received().size();
    a.Send(keys);
    b.Send(keys + "\x0c");
    // The second door's last whole frame, drawn on a fresh terminal; whole
    // once its last cell, the status row's column 79, has arrived.
    auto whole = std::make_unique<VtScreen>();
    ASSERT_TRUE(b.WaitFor(
        [&](const VtScreen&) {
          const std::string& got = b.door->Received();
          size_t at = got.rfind("\x1b[2J");
          if (at == std::string::npos || at < mark) return false;
          whole = std::make_unique<VtScreen>();
          whole->Feed(std::string_view(got).substr(at));
          return whole->At(24, 79).bg == 7;
        },
        std::chrono::seconds(10)))
        << "step " << step << ": no whole frame after " << testing::PrintToString(keys);
    std::string diff;
    bool same = a.WaitFor(
        [&](const VtScreen& s) {
          diff = testsupport::FirstDifference(s, *whole);
          return diff.empty();
        },
        std::chrono::seconds(3));
    ASSERT_TRUE(same) << "step " << step << " after " << testing::PrintToString(lastKeys)
                      << " then " << testing::PrintToString(keys) << ": " << diff;
    lastKeys = keys;
  }
  // Nothing more arrives that would spoil the last screen.
  a.Settle();
  EXPECT_EQ(a.screen.Dump(), b.screen.Dump());
}

}  // namespace
