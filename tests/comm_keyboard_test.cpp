// The keyboard decoder as transcripts: bytes and the times they came in, key
// events out, whole and split anywhere, with the waits inside a key read back
// from when the decoder asks to be asked again rather than timed.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "comm/keyboard.h"

using namespace std::chrono_literals;
using comm::Key;

namespace comm {
void PrintTo(const Key& k, std::ostream* os) {
  *os << "{Kind " << int(k.Kind) << ", Ch " << uint32_t(k.Ch) << ", Raw " << int(k.Raw) << "}";
}
}  // namespace comm

namespace {

Key K(comm::KeyKind kind, uint8_t raw = 0) { return Key{kind, 0, raw}; }
Key C(uint8_t ch) { return Key{comm::KeyChar, ch, ch}; }
Key F(int n) { return Key{comm::KeyFn, static_cast<char32_t>(n), 0}; }
Key Alt(uint8_t ch) { return Key{comm::KeyChar, ch, ch, true}; }

// The time the transcripts start at; any will do.
const sys::Time kStart = sys::Time{} + 1000h;

// Bytes come after a pause.
struct Piece {
  std::string bytes;
  sys::Duration pause{};
};

// Every key the pieces make, taken as the key loop takes them: keys as soon
// as the decoder gives them, and where it holds bytes for a longer key, again
// at the time it names if that comes before the next piece. After the last
// piece no byte comes again. The decoder must then hold nothing.
std::vector<Key> decodeAll(comm::Keyboard& kb, const std::vector<Piece>& pieces) {
  std::vector<Key> keys;
  sys::Time t = kStart;
  auto takeUntil = [&](sys::Time next) {
    for (;;) {
      if (auto k = kb.Take(t)) {
        keys.push_back(*k);
        continue;
      }
      const sys::Time ask = kb.AskAgainAt();
      if (ask == sys::Time{} || ask > next) return;
      t = ask;
    }
  };
  for (const Piece& p : pieces) {
    takeUntil(t + p.pause);
    t += p.pause;
    kb.Feed(p.bytes, t);
  }
  takeUntil(sys::Time::max());
  EXPECT_FALSE(kb.Pending()) << "bytes left over";
  return keys;
}

const Key kUp = K(comm::KeyUp), kDown = K(comm::KeyDown), kHome = K(comm::KeyHome),
          kEnd = K(comm::KeyEnd), kPgUp = K(comm::KeyPgUp), kPgDn = K(comm::KeyPgDn),
          kEsc = K(comm::KeyEsc, 27), kUnknown = K(comm::KeyNone, 27),
          kEnter = K(comm::KeyEnter, 13), kDelete = K(comm::KeyDelete),
          kInsert = K(comm::KeyInsert), kLeft = K(comm::KeyLeft), kRight = K(comm::KeyRight);

struct Case {
  const char* name;
  std::string in;
  std::vector<Key> want;
  // The socket link reads telnet commands; standard input and output and
  // the local console do not.
  comm::Telnet telnet = comm::Telnet::Yes;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"csi up", "\x1b[A", {kUp}},
      {"ss3 up", "\x1bOA", {kUp}},
      {"modified up", "\x1b[1;5A", {kUp}},
      {"arrows", "\x1b[B\x1b[C\x1b[D", {kDown, K(comm::KeyRight), K(comm::KeyLeft)}},
      {"home end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
      {"tilde 1 7", "\x1b[1~\x1b[7~", {kHome, kHome}},
      {"putty rxvt end, other keypad keys not", "\x1bOw\x1bOx", {kEnd, kUnknown}},
      {"tilde 4 8", "\x1b[4~\x1b[8~", {kEnd, kEnd}},
      {"tilde 5 6", "\x1b[5~\x1b[6~", {kPgUp, kPgDn}},
      {"f5 f6 f12", "\x1b[15~\x1b[17~\x1b[24~", {F(5), F(6), F(12)}},
      {"modifiers give the base key",
       "\x1b[6;5~\x1b[5;2~\x1b[1;5A\x1b[1;3H\x1b[4;5~",
       {kPgDn, kPgUp, kUp, kHome, kEnd}},
      {"no number", "\x1b[~\x1b[;5~", {kUnknown, kUnknown}},
      {"ctrl-l", "\x0c", {K(comm::KeyRedraw, 12)}},
      {"insert delete", "\x1b[3~\x1b[2~\x1b[@", {kDelete, kInsert, kInsert}},
      {"delete with a modifier", "\x1b[3;5~", {kDelete}},
      // Issue 29's table, one terminal family a row; the forms the
      // families share are repeated on purpose.
      {"ansi-bbs: syncterm fterm qodem icyterm netrunner",
       "\x1b[H\x1b[K\x1b[V\x1b[U\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~",
       {kHome, kEnd, kPgUp, kPgDn, F(1), F(2), F(3), F(4), F(5)}},
      {"vt220 xterm putty: home end",
       "\x1b[1~\x1b[7~\x1bOH\x1b[4~\x1b[8~\x1bOF",
       {kHome, kHome, kHome, kEnd, kEnd, kEnd}},
      {"vt220 xterm putty: paging and f1-f5",
       "\x1b[5~\x1b[6~\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {kPgUp, kPgDn, F(1), F(2), F(3), F(4), F(5)}},
      {"sco (putty)",
       "\x1b[H\x1b[F\x1b[I\x1b[G\x1b[M\x1b[N\x1b[O\x1b[P\x1b[Q",
       {kHome, kEnd, kPgUp, kPgDn, F(1), F(2), F(3), F(4), F(5)}},
      {"linux console",
       "\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {kHome, kEnd, kPgUp, kPgDn, F(1), F(2), F(3), F(4), F(5)}},
      {"linux console: no other keys after [[", "\x1b[[F\x1b[[1A", {kUnknown, kUnknown}},
      {"xterm f1-f4 with a modifier", "\x1b[1;5P\x1b[1;2S\x1bO5P", {F(1), F(4), F(1)}},
      {"f6-f11", "\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~", {F(7), F(8), F(9), F(10), F(11)}},
      {"no such function keys",
       "\x1b[16~\x1b[22~\x1b[25~\x1b[R\x1bOT",
       {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}},
      {"ansi-bbs and sco letters take no parameters",
       "\x1b[2K\x1b[1V\x1b[3M",
       {kUnknown, kUnknown, kUnknown}},
      {"overlong sequence", "\x1b[12345678x", {kUnknown, C('x')}},
      {"a control byte cuts a sequence short",
       "\x1b[5\r\x1b[\x1b[A",
       {kUnknown, kEnter, kUnknown, kUp}},
      // Alt with a key: the plain key, marked.
      {"alt+letter", "\x1bx\x1bQ", {Alt('x'), Alt('Q')}},
      {"alt+digit and punctuation", "\0331\x1b?\x1b~", {Alt('1'), Alt('?'), Alt('~')}},
      {"alt+space", "\x1b ", {Key{comm::KeySpace, 0, ' ', true}}},
      {"esc then a control key is two keys",
       "\x1b\r\x1b\x7f",
       {kEsc, kEnter, kEsc, K(comm::KeyBackspace, 127)}},
      {"esc then a byte above 126 is two keys", "\x1b\x82", {kEsc, C(0x82)}},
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
      {"window size",
       std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0q", 10),
       {K(comm::KeyNone, 0), C('q')}},
      {"escaped 255 inside subnegotiation",
       std::string("\xff\xfa\x1f\x00\xff\xff\x00\x18\xff\xf0q", 11),
       {K(comm::KeyNone, 0), C('q')}},
      {"mixed burst", "ab\x1b[Bc\r\nd", {C('a'), C('b'), kDown, C('c'), kEnter, C('d')}},
      // Off telnet, 255 is a byte: it neither swallows the next key nor
      // starts a command.
      {"no telnet: 255 between letters", "x\xffy", {C('x'), C(0xff), C('y')}, comm::Telnet::No},
      {"no telnet: 255 then enter", "\xff\r", {C(0xff), kEnter}, comm::Telnet::No},
      {"no telnet: 255 255", "\xff\xff", {C(0xff), C(0xff)}, comm::Telnet::No},
      {"no telnet: will is three bytes",
       "\xff\xfb\x01q",
       {C(0xff), C(0xfb), K(comm::KeyNone, 1), C('q')},
       comm::Telnet::No},
      {"no telnet: escape sequences as on telnet",
       "\x1b[U\x1bq\x1b[[A",
       {kPgDn, Alt('q'), F(1)},
       comm::Telnet::No},
  };
  return c;
}

void expectKeys(const Case& c, const std::vector<Piece>& pieces) {
  comm::Keyboard kb(c.telnet);
  EXPECT_EQ(decodeAll(kb, pieces), c.want) << c.name;
}

TEST(Keyboard, DecodesOneChunk) {
  for (const auto& c : cases()) expectKeys(c, {{c.in}});
}

TEST(Keyboard, DecodesBytesArrivingOneAtATime) {
  // Each byte comes 5 ms after the one before: inside every wait the
  // decoder allows, so the keys are the same as in one chunk.
  for (const auto& c : cases()) {
    std::vector<Piece> pieces;
    for (char b : c.in) pieces.push_back({std::string(1, b), 5ms});
    expectKeys(c, pieces);
  }
}

TEST(Keyboard, DecodesInputSplitAnywhereInTwoReads) {
  // A sequence cut between two reads (a packet boundary) at every place.
  for (const auto& c : cases()) {
    for (size_t cut = 1; cut < c.in.size(); ++cut) {
      SCOPED_TRACE("cut after byte " + std::to_string(cut));
      expectKeys(c, {{c.in.substr(0, cut)}, {c.in.substr(cut), 5ms}});
    }
  }
}

// The waits inside a key: the decoder holds the bytes and names the time
// until which the next byte would still belong to them; a byte that comes
// later is decoded on its own.
TEST(Keyboard, WaitsInsideAKey) {
  struct WaitCase {
    const char* name;
    std::string first, later;
    Key key1, key2;
    std::chrono::milliseconds limit;
  } waitCases[] = {
      // A letter later than the wait is no Alt key but a key of its own.
      {"lone esc", "\x1b", "x", kEsc, C('x'), comm::kEscWait},
      {"introducer then silence", "\x1b[", "A", kUnknown, C('A'), comm::kSeqWait},
      {"parameter then silence", "\x1b[5", "~", kUnknown, C('~'), comm::kSeqWait},
      {"cr then late lf", "\r", "\n", kEnter, K(comm::KeyEnter, 10), comm::kCRLFWait},
      {"x10 report cut short", "\x1b[M ", "!!", F(1), K(comm::KeySpace, 32), comm::kSeqWait},
  };
  for (const auto& c : waitCases) {
    comm::Keyboard kb;
    kb.MouseReports(true);
    kb.Feed(c.first, kStart);
    EXPECT_FALSE(kb.Take(kStart)) << c.name;
    EXPECT_EQ(kb.AskAgainAt(), kStart + c.limit) << c.name;
    EXPECT_FALSE(kb.Take(kStart + c.limit - 1ms)) << c.name;
    EXPECT_EQ(kb.Take(kStart + c.limit), c.key1) << c.name;
    EXPECT_EQ(kb.AskAgainAt(), sys::Time{}) << c.name;
    kb.Feed(c.later, kStart + 1s);
    EXPECT_EQ(kb.Take(kStart + 1s), c.key2) << c.name;
  }
}

TEST(Keyboard, KeysAfterAnEscNeedNoWait) {
  comm::Keyboard kb;
  kb.Feed("\x1b\x7f", kStart);
  EXPECT_EQ(kb.Take(kStart), kEsc);
  EXPECT_EQ(kb.Take(kStart), K(comm::KeyBackspace, 127));
  EXPECT_FALSE(kb.Pending());
}

// A telnet command comes whole from the terminal: part of one waits for
// the rest however long it takes, and makes no key.
TEST(Keyboard, TelnetCommandsWaitForTheirBytes) {
  for (std::string in : {"\xff", "\xff\xfa\x1f\x00", "\xff\xfb"}) {
    comm::Keyboard kb;
    kb.Feed(in, kStart);
    EXPECT_FALSE(kb.Take(kStart + 1h)) << in.size();
    EXPECT_EQ(kb.AskAgainAt(), sys::Time{});
    EXPECT_TRUE(kb.Pending());
  }
}

// The terminal's answers: its size, once the door has asked, and mouse
// reports, in SGR form always and in X10 form once they are on. Each case
// whole, split anywhere in two reads, and a byte at a time.
TEST(Keyboard, TerminalAnswers) {
  using comm::MouseButton;
  auto size = [](uint16_t r, uint16_t c) { return Key{comm::KeySize, 0, 0, false, r, c}; };
  auto mouse = [](MouseButton b, uint16_t r, uint16_t c) {
    return Key{comm::KeyMouse, 0, 0, false, r, c, b};
  };
  const Key none = K(comm::KeyNone);
  const Key device = K(comm::KeyDevice), unknown = K(comm::KeyNone, 27);
  struct AnswerCase {
    const char* name;
    bool asked, mouseOn;
    std::string in;
    std::vector<Key> want;
  } cases[] = {
      {"the size asked for", true, false, "\x1b[50;132R", {size(50, 132)}},
      {"an answer among keys, from any row but the first",
       false,
       false,
       "a\x1b[24;80Rb",
       {C('a'), size(24, 80), C('b')}},
      {"row 1 unasked is xterm's F3 with a modifier", false, false, "\x1b[1;2R", {F(3)}},
      {"row 1 asked is the answer, once", true, false, "\x1b[1;1R\x1b[1;2R", {size(1, 1), F(3)}},
      {"numbers out of sense are still the answer", true, false, "\x1b[999;999R", {size(999, 999)}},
      {"sgr press and release",
       false,
       false,
       "\x1b[<0;12;5M\x1b[<0;12;5m",
       {mouse(MouseButton::Left, 5, 12), none}},
      {"sgr buttons, wheel, modifiers, moves",
       true,
       true,
       "\x1b[<64;3;4M\x1b[<65;160;66M\x1b[<2;1;1M\x1b[<1;1;2M\x1b[<20;7;8M\x1b[<32;7;8M",
       {mouse(MouseButton::WheelUp, 4, 3), mouse(MouseButton::WheelDown, 66, 160),
        mouse(MouseButton::Right, 1, 1), mouse(MouseButton::Middle, 2, 1),
        mouse(MouseButton::Left, 8, 7), none}},
      {"x10 press, release, and coordinates past 94",
       false,
       true,
       "\x1b[M !!\x1b[M#!!\x1b[M`\xc0"
       "b",
       {mouse(MouseButton::Left, 1, 1), none, mouse(MouseButton::WheelUp, 66, 160)}},
      {"x10's form is SCO's F1 while reports are off",
       false,
       false,
       "\x1b[M !!",
       {F(1), K(comm::KeySpace, 32), C('!'), C('!')}},
      {"ESC [ M and a control key is F1 and that key", false, true, "\x1b[M\r", {F(1), kEnter}},
      // Who the terminal is: CTerm, PuTTY, xterm, xterm's second answer.
      // Longer than any key; not a digit of them may become a key.
      {"device answers",
       false,
       false,
       "\x1b[=67;84;101;114;109;1;316c\x1b[?6c"
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[>0;95;0cq",
       {device, device, device, device, C('q')}},
      {"private sequences that are no answer make no key",
       false,
       false,
       "\x1b[?25h\x1b[=5nq",
       {unknown, unknown, C('q')}},
  };
  auto expect = [](const AnswerCase& c, const std::vector<Piece>& pieces) {
    comm::Keyboard kb;
    if (c.asked) kb.SizeAsked();
    kb.MouseReports(c.mouseOn);
    EXPECT_EQ(decodeAll(kb, pieces), c.want) << c.name;
  };
  for (const auto& c : cases) {
    expect(c, {{c.in}});
    std::vector<Piece> bytes;
    for (char b : c.in) bytes.push_back({std::string(1, b), 5ms});
    expect(c, bytes);
    for (size_t cut = 1; cut < c.in.size(); ++cut) {
      SCOPED_TRACE("cut after byte " + std::to_string(cut));
      expect(c, {{c.in.substr(0, cut)}, {c.in.substr(cut), 5ms}});
    }
  }
  // The answer as it came, for the door to read who answered.
  {
    comm::Keyboard kb;
    EXPECT_EQ(decodeAll(kb, {{"\x1b[=67;84;101;114;109;1;3"}, {"16c", 5ms}}),
              (std::vector<Key>{device}));
    EXPECT_EQ(kb.DeviceAnswer(), "[=67;84;101;114;109;1;316c");
  }
  // SCO's F1 with mouse reports on: no report follows, and the key typed
  // later is a key of its own.
  comm::Keyboard kb;
  kb.MouseReports(true);
  EXPECT_EQ(decodeAll(kb, {{"\x1b[M"}, {"x", 1s}}), (std::vector<Key>{F(1), C('x')}));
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
      {C('q'), 'Q', true},
      {C('Q'), 'q', true},
      {C('Q'), 'Q', true},
      {C('q'), 'w', false},
      {C('['), '{', false},
      {C(0xE9), 0xC9, false},
      {K(comm::KeySpace, 32), ' ', false},
  };
  for (const auto& c : letters) {
    EXPECT_EQ(comm::KeyCharEquals(c.k, c.letter), c.want)
        << uint32_t(c.k.Ch) << " vs " << uint32_t(c.letter);
  }
}

}  // namespace
