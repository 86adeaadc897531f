// The key loop is the one reader of the caller's link: it reads what has
// come, a chunk at a time, hands it to the decoder with the time it came,
// and waits for the rest of a key as long as the decoder asks, no longer.
// A scripted caller; the script's time passes without real waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "support/scriptstream.h"
#include "ui/app.h"
#include "ui/stack.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Keeps every key it is given; q ends the door.
class Keeper final : public Screen {
 public:
  explicit Keeper(std::vector<comm::Key>* got) : got_(got) {}
  void Draw(Grid&) const override {}
  Step Key(const comm::Key& k, Door&) override {
    got_->push_back(k);
    return comm::KeyCharEquals(k, 'q') ? End() : Stay();
  }

 private:
  std::vector<comm::Key>* got_;
};

struct Loop {
  testsupport::ScriptStream link;
  comm::Keyboard kbd;
  App app{{.out = &link, .kbd = &kbd, .clock = &link.ScriptClock()}};
  std::vector<comm::Key> keys;
  void run() { ASSERT_TRUE(app.Run(std::make_unique<Keeper>(&keys))); }
};

TEST(KeyLoop, WaitsForTheRestOfAKeyAsLongAsTheDecoderAsks) {
  Loop l;
  // A lone Esc, a letter a second later, then Alt-q in one piece.
  l.link.Then("\x1b").Then("x", 1s).Then("\x1bq", 1s);
  l.run();
  ASSERT_EQ(l.keys.size(), 3u);
  EXPECT_EQ(l.keys[0].Kind, comm::KeyEsc);
  EXPECT_TRUE(comm::KeyCharEquals(l.keys[1], 'x') && !l.keys[1].Alt);
  EXPECT_TRUE(comm::KeyCharEquals(l.keys[2], 'q') && l.keys[2].Alt);
  // The Esc's wait: one read bounded by it ran out.
  const auto& reads = l.link.Reads();
  EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                          [](const auto& r) {
                            return r.timedOut && r.limit <= comm::kEscWait &&
                                   r.limit > comm::kEscWait - 10ms;
                          }),
            1);
  // A limit left in place would cut short the next reader's wait.
  EXPECT_EQ(l.link.ReadDeadline(), sys::Time{});
}

TEST(KeyLoop, ReadsAtMost64BytesAtOnce) {
  Loop l;
  l.link.Then(std::string(100, 'z') + "q");
  l.run();
  EXPECT_EQ(l.keys.size(), 101u);
  ASSERT_EQ(l.link.Reads().size(), 2u);
  EXPECT_EQ(l.link.Reads()[0].got, 64u);
  EXPECT_EQ(l.link.Reads()[1].got, 37u);
}

// A caller gone in the middle of a key (a telnet command cut short) ends
// the door; nothing half-read becomes a key.
TEST(KeyLoop, AHangUpInsideAKeyEndsTheDoor) {
  for (std::string in : {"\xff", "\xff\xfa\x1f\x00", "\x1b["}) {
    Loop l;
    l.link.Then(in).EndWith(base::NewError("connection reset"));
    l.run();
    EXPECT_TRUE(l.keys.empty()) << in.size();
  }
}

}  // namespace
}  // namespace ui
