// The keyboard decoder over a scripted stream: byte transcripts in, key
// events out, whole and split across reads, with the decoder's waits read
// back from the stream rather than timed.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "comm/keyboard.h"
#include "support/scriptstream.h"

using namespace std::chrono_literals;
using comm::Key;
using testsupport::ScriptStream;

namespace comm {
void PrintTo(const Key& k, std::ostream* os) {
  *os << "{Kind " << int(k.Kind) << ", Ch " << uint32_t(k.Ch) << ", Raw " << int(k.Raw) << "}";
}
}  // namespace comm

namespace {

Key K(comm::KeyKind kind, uint8_t raw = 0) { return Key{kind, 0, raw}; }
Key C(uint8_t ch) { return Key{comm::KeyChar, ch, ch}; }

// The key read, or a kind no decoder makes (with the error as a failure)
// when the read failed.
Key key(comm::Keyboard& kb, sys::Duration wait) {
  auto k = kb.Next(wait);
  if (k) return *k;
  ADD_FAILURE() << "read failed: " << k.error().Text();
  return K(static_cast<comm::KeyKind>(255));
}

const Key kUp = K(comm::KeyUp), kDown = K(comm::KeyDown), kHome = K(comm::KeyHome),
          kEnd = K(comm::KeyEnd), kPgUp = K(comm::KeyPgUp), kPgDn = K(comm::KeyPgDn),
          kEsc = K(comm::KeyEsc, 27), kUnknown = K(comm::KeyNone, 27),
          kEnter = K(comm::KeyEnter, 13);

struct Case {
  const char* name;
  std::string in;
  std::vector<Key> want;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"csi up", "\x1b[A", {kUp}},
      {"ss3 up", "\x1bOA", {kUp}},
      {"modified up", "\x1b[1;5A", {kUp}},
      {"arrows", "\x1b[B\x1b[C\x1b[D", {kDown, K(comm::KeyRight), K(comm::KeyLeft)}},
      {"home end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
      {"tilde 1 7", "\x1b[1~\x1b[7~", {kHome, kHome}},
      {"tilde 4 8", "\x1b[4~\x1b[8~", {kEnd, kEnd}},
      {"tilde 5 6", "\x1b[5~\x1b[6~", {kPgUp, kPgDn}},
      {"f5 f6 f12 are no keys", "\x1b[15~\x1b[17~\x1b[24~", {kUnknown, kUnknown, kUnknown}},
      {"modifiers give the base key", "\x1b[6;5~\x1b[5;2~\x1b[1;5A\x1b[1;3H\x1b[4;5~",
       {kPgDn, kPgUp, kUp, kHome, kEnd}},
      {"no number", "\x1b[~\x1b[;5~", {kUnknown, kUnknown}},
      {"ctrl-l", "\x0c", {K(comm::KeyRedraw, 12)}},
      {"insert delete f1", "\x1b[3~\x1b[2~\x1bOP", {kUnknown, kUnknown, kUnknown}},
      {"overlong sequence", "\x1b[12345678x", {kUnknown, C('x')}},
      {"esc then letter", "\x1bx", {kEsc, C('x')}},
      {"esc esc", std::string("\x1b\x1b[A"), {kEsc, kUp}},
      {"cr lf", "\r\n", {kEnter}},
      {"cr nul", std::string("\r\0", 2), {kEnter, K(comm::KeyNone, 0)}},
      {"cr cr", "\r\r", {kEnter, kEnter}},
      {"lone lf", "\n", {K(comm::KeyEnter, 10)}},
      {"controls",
       std::string("\x03\x08\x7f\t \x01\x1a", 7),
       {K(comm::KeyEsc, 3), K(comm::KeyBackspace, 8), K(comm::KeyBackspace, 127),
        K(comm::KeyTab, 9), K(comm::KeySpace, 32), K(comm::KeyNone, 1), K(comm::KeyNone, 26)}},
      {"chars", "a~!\x80\xfe", {C('a'), C('~'), C('!'), C(0x80), C(0xfe)}},
      {"iac iac", "\xff\xff", {C(0xff)}},
      {"iac will", "\xff\xfb\x01q", {K(comm::KeyNone, 0), C('q')}},
      {"iac dont", "\xff\xfe\x18q", {K(comm::KeyNone, 0), C('q')}},
      {"iac ayt", "\xff\xf6q", {K(comm::KeyNone, 246), C('q')}},
      {"window size", std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0q", 10),
       {K(comm::KeyNone, 0), C('q')}},
      {"escaped 255 inside subnegotiation",
       std::string("\xff\xfa\x1f\x00\xff\xff\x00\x18\xff\xf0q", 11), {K(comm::KeyNone, 0), C('q')}},
      {"mixed burst", "ab\x1b[Bc\r\nd", {C('a'), C('b'), kDown, C('c'), kEnter, C('d')}},
  };
  return c;
}

// Decodes every key of c, then expects the end of the stream.
void expectKeys(ScriptStream& s, const Case& c) {
  comm::Keyboard kb(&s);
  for (size_t i = 0; i < c.want.size(); ++i) {
    auto k = kb.Next(0s);
    ASSERT_TRUE(k) << c.name << ": key " << i << " " << k.error().Text();
    EXPECT_EQ(*k, c.want[i]) << c.name << ": key " << i;
  }
  auto k = kb.Next(0s);
  ASSERT_FALSE(k) << c.name << ": bytes left over";
  EXPECT_TRUE(Is(k.error(), ErrEOF())) << c.name;
}

TEST(Keyboard, DecodesOneChunk) {
  for (const auto& c : cases()) {
    ScriptStream s;
    s.Then(c.in);
    expectKeys(s, c);
    // The whole chunk (under 64 bytes) came in the first read.
    EXPECT_EQ(s.Reads().front().got, c.in.size()) << c.name;
  }
}

TEST(Keyboard, DecodesBytesArrivingOneAtATime) {
  // Each byte comes 5 ms after the one before: inside every wait the
  // decoder allows, so the keys are the same as in one chunk.
  for (const auto& c : cases()) {
    ScriptStream s;
    for (char b : c.in) s.Then(std::string(1, b), 5ms);
    expectKeys(s, c);
    for (const auto& r : s.Reads()) EXPECT_FALSE(r.timedOut) << c.name;
  }
}

TEST(Keyboard, ReadsAtMost64BytesAtOnce) {
  ScriptStream s;
  s.Then(std::string(100, 'z'));
  comm::Keyboard kb(&s);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(key(kb, 0s), C('z'));
  ASSERT_EQ(s.Reads().size(), 2u);
  EXPECT_EQ(s.Reads()[0].got, 64u);
  EXPECT_EQ(s.Reads()[1].got, 36u);
}

// The waits inside a key: each wait is read back as the limit the stream
// was given, and a byte that comes later than that is decoded on its own.
TEST(Keyboard, WaitsInsideAKey) {
  struct WaitCase {
    const char* name;
    std::string first, later;
    Key key1, key2;
    std::chrono::milliseconds limit;
  } waitCases[] = {
      {"lone esc", "\x1b", "x", kEsc, C('x'), comm::kEscWait},
      {"introducer then silence", "\x1b[", "A", kUnknown, C('A'), comm::kSeqWait},
      {"parameter then silence", "\x1b[5", "~", kUnknown, C('~'), comm::kSeqWait},
      {"cr then late lf", "\r", "\n", kEnter, K(comm::KeyEnter, 10), comm::kCRLFWait},
  };
  for (const auto& c : waitCases) {
    ScriptStream s;
    s.Then(c.first).Then(c.later, 1s);
    comm::Keyboard kb(&s);
    EXPECT_EQ(key(kb, 0s), c.key1) << c.name;
    ASSERT_GE(s.Reads().size(), 2u) << c.name;
    const auto& wait = s.Reads().back();
    EXPECT_TRUE(wait.timedOut) << c.name;
    EXPECT_LE(wait.limit, c.limit) << c.name;
    EXPECT_GT(wait.limit, c.limit - 10ms) << c.name;
    EXPECT_EQ(s.ReadDeadline(), sys::Time{}) << c.name << ": deadline left set";
    EXPECT_EQ(key(kb, 0s), c.key2) << c.name;
  }
}

TEST(Keyboard, PutBackByteNeedsNoRead) {
  ScriptStream s;
  s.Then("\x1bq").Then("r", 1s);
  comm::Keyboard kb(&s);
  EXPECT_EQ(key(kb, 0s), kEsc);
  size_t reads = s.Reads().size();
  EXPECT_EQ(key(kb, 30min), C('q'));
  EXPECT_EQ(s.Reads().size(), reads);
}

TEST(Keyboard, CallersWaitAndItsEnd) {
  ScriptStream s;
  s.Then("a", 10min).Then("b", 31min);
  comm::Keyboard kb(&s);
  // The idle limit reaches the stream; the byte within it is a key.
  EXPECT_EQ(key(kb, 30min), C('a'));
  EXPECT_GT(s.Reads().back().limit, 29min);
  // One that comes later is a deadline error, and the key is still there
  // for the next call.
  auto late = kb.Next(30min);
  ASSERT_FALSE(late);
  EXPECT_TRUE(Is(late.error(), ErrDeadline())) << late.error().Text();
  EXPECT_EQ(key(kb, 0s), C('b'));
  EXPECT_EQ(s.Reads().back().limit, sys::Duration::zero());
  auto end = kb.Next(0s);
  ASSERT_FALSE(end);
  EXPECT_TRUE(Is(end.error(), ErrEOF()));
}

TEST(Keyboard, ErrorsInsideTelnetCommands) {
  Error gone = NewError("connection reset");
  for (std::string in : {"\xff", "\xff\xfa\x1f\x00"}) {
    ScriptStream s;
    s.Then(in).EndWith(gone);
    comm::Keyboard kb(&s);
    auto k = kb.Next(0s);
    ASSERT_FALSE(k);
    EXPECT_TRUE(Is(k.error(), gone));
  }
  // An error after WILL only ends the command.
  ScriptStream s;
  s.Then("\xff\xfb").EndWith(gone);
  comm::Keyboard kb(&s);
  EXPECT_EQ(key(kb, 0s), K(comm::KeyNone, 0));
}

TEST(Keyboard, SourceIgnoringDeadlinesWaitsForTheNextByte) {
  ScriptStream s(/*honourDeadlines=*/false);
  s.Then("\x1b").Then("x", 2s).Then("\r").Then("y", 2s);
  comm::Keyboard kb(&s);
  EXPECT_EQ(key(kb, 0s), kEsc);
  EXPECT_EQ(key(kb, 0s), C('x'));
  EXPECT_EQ(key(kb, 0s), kEnter);
  EXPECT_EQ(key(kb, 0s), C('y'));
  for (const auto& r : s.Reads()) EXPECT_FALSE(r.timedOut);
}

TEST(Keyboard, DecodeCSIAndCommandLetters) {
  EXPECT_EQ(comm::decodeCSI(""), kUnknown);
  EXPECT_EQ(comm::decodeCSI("["), kUnknown);
  EXPECT_EQ(comm::decodeCSI("O~"), kUnknown);
  struct {
    Key k;
    char32_t letter;
    bool want;
  } letters[] = {
      {C('q'), 'Q', true},       {C('Q'), 'q', true},   {C('Q'), 'Q', true},
      {C('q'), 'w', false},      {C('['), '{', false},  {C(0xE9), 0xC9, false},
      {K(comm::KeySpace, 32), ' ', false},
  };
  for (const auto& c : letters) {
    EXPECT_EQ(comm::KeyCharEquals(c.k, c.letter), c.want)
        << uint32_t(c.k.Ch) << " vs " << uint32_t(c.letter);
  }
}

}  // namespace
