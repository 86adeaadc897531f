#include "comm/keyboard.h"

#include <algorithm>
#include <array>

namespace comm {

namespace {

constexpr uint8_t kIAC = 255, kSB = 250, kSE = 240, kWILL = 251, kDONT = 254;

Key key(KeyKind kind, uint8_t raw = 0) { return Key{kind, 0, raw}; }
Key fn(int number) { return Key{KeyFn, static_cast<char32_t>(number), 0}; }

char32_t foldAZ(char32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// A mouse report's button code (as xterm numbers them) at a cell: a press
// of a button or a turn of the wheel is a key; a release, a move (32 added)
// or a button the door has no use for makes none. Shift, Meta and Ctrl (4,
// 8, 16 added) change nothing.
Key mouse(int code, int col, int row, bool release) {
  Key none = key(KeyNone);
  if (release || (code & 32) != 0 || col < 1 || row < 1) return none;
  MouseButton b = MouseButton::None;
  switch (code & ~(4 | 8 | 16)) {
    case 0:
      b = MouseButton::Left;
      break;
    case 1:
      b = MouseButton::Middle;
      break;
    case 2:
      b = MouseButton::Right;
      break;
    case 64:
      b = MouseButton::WheelUp;
      break;
    case 65:
      b = MouseButton::WheelDown;
      break;
    default:  // 3: X10's release, which names no button
      return none;
  }
  return Key{KeyMouse, 0, 0, false, static_cast<uint16_t>(row), static_cast<uint16_t>(col), b};
}

}  // namespace

void Keyboard::Feed(std::string_view bytes, sys::Time at) {
  if (bytes.empty()) return;
  buf_.append(bytes);
  lastAt_ = at;
  askAt_ = {};
}

std::optional<Key> Keyboard::Take(sys::Time now) {
  Decoded d = decode(false);
  if (!d.key && d.wait > sys::Duration::zero() && now - lastAt_ >= d.wait) d = decode(true);
  if (!d.key) {
    askAt_ = d.wait > sys::Duration::zero() ? lastAt_ + d.wait : sys::Time{};
    return std::nullopt;
  }
  if (d.key->Kind == KeyDevice) device_ = buf_.substr(1, d.used - 1);
  buf_.erase(0, d.used);
  askAt_ = {};
  if (d.key->Kind == KeySize) sizeAsked_ = false;
  return d.key;
}

Keyboard::Decoded Keyboard::decode(bool late) const {
  if (buf_.empty()) return {};
  const auto b = static_cast<uint8_t>(buf_[0]);
  // Elsewhere 255 is a byte like any other (a KeyChar below).
  if (b == kIAC && telnet_) return telnetCommand();
  switch (b) {
    case 3:
      return {key(KeyEsc, 3), 1};
    case 8:
    case 127:
      return {key(KeyBackspace, b), 1};
    case 9:
      return {key(KeyTab, 9), 1};
    case 12:
      return {key(KeyRedraw, 12), 1};
    case 13:
      if (buf_.size() < 2) return late ? Decoded{key(KeyEnter, 13), 1} : Decoded{{}, 0, kCRLFWait};
      return {key(KeyEnter, 13), buf_[1] == '\n' ? 2u : 1u};
    case 10:
      return {key(KeyEnter, 10), 1};
    case 27:
      return escape(late);
    case 32:
      return {key(KeySpace, 32), 1};
    default:
      break;
  }
  if ((b >= 33 && b <= 126) || b >= 128) return {Key{KeyChar, b, b}, 1};
  return {key(KeyNone, b), 1};
}

Keyboard::Decoded Keyboard::escape(bool late) const {
  if (buf_.size() < 2) return late ? Decoded{key(KeyEsc, 27), 1} : Decoded{{}, 0, kEscWait};
  const auto b = static_cast<uint8_t>(buf_[1]);
  if (b != '[' && b != 'O') {
    // Alt with a key: terminals send ESC and the key's byte together. The
    // key is acted on as if pressed alone (Alt+Q quits as Q does).
    if (b == ' ') return {Key{KeySpace, 0, ' ', true}, 2};
    if (b > ' ' && b < 127) return {Key{KeyChar, b, b, true}, 2};
    // ESC then a control key: both are keys, the second decoded next.
    return {key(KeyEsc, 27), 1};
  }
  std::string seq(1, static_cast<char>(b));
  size_t at = 2;
  size_t most = kMaxSeqBytes;
  for (size_t i = 0; i < most; ++i) {
    if (at == buf_.size()) {
      if (!late) return {{}, 0, kSeqWait};
      break;
    }
    const auto c = static_cast<uint8_t>(buf_[at]);
    // No sequence holds a control byte or one above 126: the sequence was
    // cut short, and the byte (a key, or the next ESC) is decoded next.
    if (c < ' ' || c > '~') break;
    seq += static_cast<char>(c);
    ++at;
    // The Linux console's F1-F5 have a second '[': ESC [ [ A.
    if (seq == "[[") continue;
    if (seq == "[<") most = kMaxReportBytes;
    if (seq == "[?" || seq == "[=" || seq == "[>") most = kMaxAnswerBytes;
    // A final byte ('@' to '~') ends the sequence; digits and ';' go on.
    if (c >= '@' && c <= '~') break;
  }
  if (auto report = decodeReport(seq, sizeAsked_)) return {*report, at};
  if (seq == "[M" && mouse_) return x10Mouse(at, late);
  return {decodeCSI(seq), at};
}

// ESC [ M and three bytes: the button code, the column and the row, each
// plus 32. A terminal sends the report in one piece; SCO's F1 is ESC [ M
// alone, so without the three bytes at once it is F1, and what did come
// is decoded next.
Keyboard::Decoded Keyboard::x10Mouse(size_t at, bool late) const {
  std::array<uint8_t, 3> v{};
  for (size_t i = 0; i < v.size(); ++i) {
    if (at + i == buf_.size()) {
      if (!late) return {{}, 0, kSeqWait};
      return {fn(1), at};
    }
    v[i] = static_cast<uint8_t>(buf_[at + i]);
    if (v[i] < 32) return {fn(1), at};
  }
  return {mouse(v[0] - 32, v[1] - 32, v[2] - 32, false), at + v.size()};
}

// A telnet command waits for its bytes however long they take: a terminal
// sends it whole, and nothing in it is the caller's key.
Keyboard::Decoded Keyboard::telnetCommand() const {
  if (buf_.size() < 2) return {};
  const auto cmd = static_cast<uint8_t>(buf_[1]);
  if (cmd == kIAC) return {Key{KeyChar, kIAC, kIAC}, 2};
  if (cmd == kSB) {
    for (size_t at = 2; at < buf_.size();) {
      const auto b = static_cast<uint8_t>(buf_[at++]);
      if (b == kSE) return {key(KeyNone), at};
      if (b == kIAC) {
        if (at == buf_.size()) return {};
        if (static_cast<uint8_t>(buf_[at++]) == kSE) return {key(KeyNone), at};
      }
    }
    return {};
  }
  if (cmd >= kWILL && cmd <= kDONT) {
    // The option; the door negotiates nothing.
    if (buf_.size() < 3) return {};
    return {key(KeyNone), 3};
  }
  return {key(KeyNone, cmd), 2};
}

Key decodeCSI(std::string_view sequence) {
  if (sequence.empty()) return key(KeyNone, 27);
  const char intro = sequence.front();
  const char last = sequence.back();
  // The Linux console: F1-F5 as ESC [ [ A to ESC [ [ E, never arrows.
  if (sequence.size() >= 2 && sequence.substr(0, 2) == "[[") {
    if (sequence.size() == 3 && last >= 'A' && last <= 'E') return fn(last - 'A' + 1);
    return key(KeyNone, 27);
  }
  // The first parameter names the key; whatever follows a ';' is a
  // modifier (Ctrl, Shift, Alt), which the door reads as the plain key.
  // Reading digits anywhere instead made F5 (ESC[15~) a Home key and
  // Ctrl-PgDn (ESC[6;5~) a PgUp.
  int first = -1;
  for (size_t i = 1; i < sequence.size(); ++i) {
    char c = sequence[i];
    if (c < '0' || c > '9') break;
    first = (first < 0 ? 0 : first * 10) + (c - '0');
    if (first > 9999) break;  // no key has a number this long
  }
  const bool params = sequence.size() > 2;  // anything between introducer and final
  // Keys whose sequence is the same after either introducer: VT100 and
  // xterm send the cursor keys, Home and End after ESC [ or ESC O.
  switch (last) {
    case 'A':
      return key(KeyUp);
    case 'B':
      return key(KeyDown);
    case 'C':
      return key(KeyRight);
    case 'D':
      return key(KeyLeft);
    case 'F':
      return key(KeyEnd);
    case 'H':
      return key(KeyHome);
    default:
      break;
  }
  if (intro == 'O') {
    // VT100 and xterm F1-F4 (with a modifier digit on old xterms).
    if (last >= 'P' && last <= 'S') return fn(last - 'P' + 1);
    // PuTTY's rxvt keys send End so (the keypad's 7 in application mode,
    // which the door never asks for).
    if (last == 'w' && !params) return key(KeyEnd);
    return key(KeyNone, 27);
  }
  switch (last) {
    // ANSI-BBS terminals (SyncTERM, fTelnet, qodem, IcyTerm, NetRunner).
    case 'K':
      return params ? key(KeyNone, 27) : key(KeyEnd);
    case 'V':
      return params ? key(KeyNone, 27) : key(KeyPgUp);
    case 'U':
      return params ? key(KeyNone, 27) : key(KeyPgDn);
    // SCO (PuTTY's SCO mode): PgUp, PgDn, F1-F5.
    case 'I':
      return params ? key(KeyNone, 27) : key(KeyPgUp);
    case 'G':
      return params ? key(KeyNone, 27) : key(KeyPgDn);
    case 'M':
    case 'N':
    case 'O':
      return params ? key(KeyNone, 27) : fn(last - 'M' + 1);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // xterm's F1-F4 with a modifier (ESC[1;5P); bare, SCO's F4 and F5.
      if (params) return fn(last - 'P' + 1);
      if (last <= 'Q') return fn(last - 'M' + 1);
      return key(KeyNone, 27);
    case '@':
      return params ? key(KeyNone, 27) : key(KeyInsert);
    case '~':
      // Terminals disagree on the numbers for Home and End (1/7, 4/8).
      switch (first) {
        case 1:
        case 7:
          return key(KeyHome);
        case 2:
          return key(KeyInsert);
        case 3:
          return key(KeyDelete);
        case 4:
        case 8:
          return key(KeyEnd);
        case 5:
          return key(KeyPgUp);
        case 6:
          return key(KeyPgDn);
        default:
          break;
      }
      // VT220 and xterm function keys: 11-15 F1-F5, 17-21 F6-F10,
      // 23-24 F11-F12.
      if (first >= 11 && first <= 15) return fn(first - 10);
      if (first >= 17 && first <= 21) return fn(first - 11);
      if (first >= 23 && first <= 24) return fn(first - 12);
      return key(KeyNone, 27);
    default:
      return key(KeyNone, 27);
  }
}

std::optional<Key> decodeReport(std::string_view sequence, bool sizeAsked) {
  if (sequence.size() < 3 || sequence[0] != '[') return std::nullopt;
  const char marker = sequence[1];
  if (marker == '?' || marker == '=' || marker == '>') {
    // No key is sent with these markers: what is not a whole answer is
    // part of one, or a sequence of no use to the door, never keys.
    Key none = key(KeyNone, 27);
    if (sequence.back() != 'c') return none;
    for (char c : sequence.substr(2, sequence.size() - 3)) {
      if ((c < '0' || c > '9') && c != ';') return none;
    }
    return key(KeyDevice);
  }
  const bool sgr = sequence[1] == '<';
  const char last = sequence.back();
  if (sgr ? last != 'M' && last != 'm' : last != 'R') return std::nullopt;
  // Only numbers, each of at least one digit, between ';'.
  std::string_view params = sequence.substr(sgr ? 2 : 1, sequence.size() - (sgr ? 3 : 2));
  std::array<int, 3> n{};
  size_t count = 0;
  bool digit = false;
  for (char c : params) {
    if (c == ';') {
      if (!digit || ++count >= n.size()) return std::nullopt;
      digit = false;
    } else if (c >= '0' && c <= '9') {
      n[count] = std::min(n[count] * 10 + (c - '0'), 9999);
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  ++count;
  if (sgr) {
    if (count != 3) return std::nullopt;
    return mouse(n[0], n[1], n[2], last == 'm');
  }
  if (count != 2 || (n[0] == 1 && !sizeAsked)) return std::nullopt;
  return Key{KeySize, 0, 0, false, static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1])};
}

bool KeyCharEquals(const Key& k, char32_t letter) {
  return k.Kind == KeyChar && foldAZ(k.Ch) == foldAZ(letter);
}

}  // namespace comm
