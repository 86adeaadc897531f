#include "comm/keyboard.h"

namespace comm {

namespace {

constexpr uint8_t kIAC = 255, kSB = 250, kSE = 240, kWILL = 251, kDONT = 254;

Key key(KeyKind kind, uint8_t raw = 0) { return Key{kind, 0, raw}; }

char32_t foldAZ(char32_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // namespace

Result<uint8_t> Keyboard::readByte(sys::Duration wait) {
  if (!buf_.empty()) {
    auto b = static_cast<uint8_t>(buf_.front());
    buf_.erase(0, 1);
    return b;
  }
  if (wait > sys::Duration::zero()) (void)r_->SetReadDeadline(sys::Now() + wait);
  char chunk[kReadChunk];
  auto n = r_->Read(chunk, sizeof chunk);
  // A limit left in place would cut short the next caller's wait.
  (void)r_->SetReadDeadline(sys::Time{});
  if (!n) return Fail(n.error());
  if (*n == 0) return Fail(ErrEOF());
  buf_.assign(chunk + 1, *n - 1);
  return static_cast<uint8_t>(chunk[0]);
}

void Keyboard::peekEat(uint8_t want, sys::Duration wait) {
  auto b = readByte(wait);
  if (b && *b != want) buf_.insert(buf_.begin(), static_cast<char>(*b));
}

Result<Key> Keyboard::Next(sys::Duration wait) {
  auto rb = readByte(wait);
  if (!rb) return Fail(rb.error());
  uint8_t b = *rb;
  switch (b) {
    case 3:
      return key(KeyEsc, 3);
    case 8:
    case 127:
      return key(KeyBackspace, b);
    case 9:
      return key(KeyTab, 9);
    case 12:
      return key(KeyRedraw, 12);
    case 13:
      peekEat(10, kCRLFWait);
      return key(KeyEnter, 13);
    case 10:
      return key(KeyEnter, 10);
    case 27:
      return escape();
    case 32:
      return key(KeySpace, 32);
    case kIAC:
      return eatIAC(wait);
    default:
      break;
  }
  if ((b >= 33 && b <= 126) || b >= 128) return Key{KeyChar, b, b};
  return key(KeyNone, b);
}

Key Keyboard::escape() {
  auto b = readByte(kEscWait);
  if (!b) return key(KeyEsc, 27);
  if (*b != '[' && *b != 'O') {
    // ESC then an ordinary key: both are keys, the second decoded next.
    buf_.insert(buf_.begin(), static_cast<char>(*b));
    return key(KeyEsc, 27);
  }
  std::string seq(1, static_cast<char>(*b));
  for (size_t i = 0; i < kMaxSeqBytes; ++i) {
    auto c = readByte(kSeqWait);
    if (!c) break;
    seq += static_cast<char>(*c);
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || *c == '~') break;
  }
  return decodeCSI(seq);
}

Result<Key> Keyboard::eatIAC(sys::Duration wait) {
  auto cmd = readByte(wait);
  if (!cmd) return Fail(cmd.error());
  if (*cmd == kIAC) return Key{KeyChar, kIAC, kIAC};
  if (*cmd == kSB) {
    for (;;) {
      auto b = readByte(wait);
      if (!b) return Fail(b.error());
      if (*b == kSE) break;
      if (*b == kIAC) {
        auto next = readByte(wait);
        if (next && *next == kSE) break;
      }
    }
    return key(KeyNone);
  }
  if (*cmd >= kWILL && *cmd <= kDONT) {
    (void)readByte(wait);  // the option; the door negotiates nothing
    return key(KeyNone);
  }
  return key(KeyNone, *cmd);
}

bool containsNum(std::string_view sequence, char digit) {
  return sequence.find(digit) != std::string_view::npos;
}

Key decodeCSI(std::string_view sequence) {
  if (sequence.empty()) return key(KeyNone, 27);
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
  switch (sequence.back()) {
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
    case '~':
      // Terminals disagree on the numbers for Home and End (1/7, 4/8).
      switch (first) {
        case 1:
        case 7:
          return key(KeyHome);
        case 4:
        case 8:
          return key(KeyEnd);
        case 5:
          return key(KeyPgUp);
        case 6:
          return key(KeyPgDn);
        default:
          return key(KeyNone, 27);
      }
    default:
      return key(KeyNone, 27);
  }
}

bool KeyCharEquals(const Key& k, char32_t letter) {
  return k.Kind == KeyChar && foldAZ(k.Ch) == foldAZ(letter);
}

}  // namespace comm
