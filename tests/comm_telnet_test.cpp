// Telnet's doubling of byte 255 on the caller's socket, through a send that
// stops part-way wherever a test tells it to.
#include <gtest/gtest.h>

#include "comm/telnetout.h"

namespace {

// Takes up to `room` bytes per call, then fails the way a dropped
// connection does; room refills for the next call.
struct Wire {
  std::string got;
  size_t room = SIZE_MAX;
  base::Status send(std::string_view b, size_t* n) {
    size_t k = std::min(b.size(), room);
    got.append(b.substr(0, k));
    if (n) *n = k;
    if (k < b.size()) return base::Fail("connection stalled");
    return {};
  }
};

TEST(Telnet, DoublesByte255) {
  for (const auto& [in, want] : std::vector<std::pair<std::string, std::string>>{
           {"", ""},
           {"plain", "plain"},
           {"\xff", "\xff\xff"},
           {std::string("a\xff\xff") + "b", std::string("a\xff\xff\xff\xff") + "b"},
       }) {
    Wire w;
    bool owed = false;
    size_t written = 99;
    ASSERT_TRUE(comm::WriteTelnet(in, &written, owed,
                                  [&](std::string_view b, size_t* n) { return w.send(b, n); }));
    EXPECT_EQ(w.got, want);
    EXPECT_EQ(written, in.size());
    EXPECT_FALSE(owed);
  }
}

// However a send stops, what the count reports as written plus a second
// write of the rest puts exactly the escaped text on the wire.
TEST(Telnet, PartialWritesLoseAndRepeatNothing) {
  const std::string in = "x\xff\xffy\xff";
  const std::string want = "x\xff\xff\xff\xffy\xff\xff";
  for (size_t stop = 0; stop < want.size(); ++stop) {
    SCOPED_TRACE(stop);
    Wire w;
    w.room = stop;
    bool owed = false;
    size_t written = 0;
    auto send = [&](std::string_view b, size_t* n) { return w.send(b, n); };
    ASSERT_FALSE(comm::WriteTelnet(in, &written, owed, send));
    EXPECT_LE(written, in.size());
    w.room = SIZE_MAX;
    size_t rest = 0;
    ASSERT_TRUE(comm::WriteTelnet(std::string_view(in).substr(written), &rest, owed, send));
    EXPECT_EQ(w.got, want);
    EXPECT_FALSE(owed);
  }
}

}  // namespace
