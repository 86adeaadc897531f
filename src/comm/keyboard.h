// The keyboard decoder: turns the bytes a caller's terminal sends (typed
// characters, control codes, ANSI escape sequences for the cursor and
// paging keys, telnet commands) into one key event at a time. It reads the
// stream in chunks of up to 64 bytes and keeps what it has not decoded yet;
// short waits tell a lone ESC from the start of a sequence and swallow the
// LF that many terminals send after CR.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "comm/stream.h"
#include "sys/clock.h"

namespace comm {

enum KeyKind : uint8_t {
  KeyNone = 0,
  KeyUp = 1,
  KeyDown = 2,
  KeyLeft = 3,
  KeyRight = 4,
  KeyHome = 5,
  KeyEnd = 6,
  KeyPgUp = 7,
  KeyPgDn = 8,
  KeyEsc = 9,
  KeyEnter = 10,
  KeySpace = 11,
  KeyBackspace = 12,
  KeyTab = 13,
  KeyChar = 14,
  // Ctrl-L: the caller asks for the whole screen again, as terminal
  // programs redraw on it.
  KeyRedraw = 15,
};

struct Key {
  KeyKind Kind = KeyNone;
  // The byte value for KeyChar (no character-set conversion), else 0.
  char32_t Ch = 0;
  // The byte that produced the key, where one did.
  uint8_t Raw = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// How long the decoder waits inside one key.
inline constexpr std::chrono::milliseconds kEscWait{150};   // the byte after ESC
inline constexpr std::chrono::milliseconds kSeqWait{80};    // each further sequence byte
inline constexpr std::chrono::milliseconds kCRLFWait{20};   // an LF after CR
inline constexpr size_t kReadChunk = 64;
inline constexpr size_t kMaxSeqBytes = 8;  // after the introducer

class Keyboard {
 public:
  explicit Keyboard(Stream* source) : r_(source) {}

  // One key event. wait bounds the wait for its first byte; zero or less
  // waits without limit. A failed read is the stream's own error
  // (Is(ErrDeadline()) when wait ran out, Is(ErrEOF()) when the caller is
  // gone).
  Result<Key> Next(sys::Duration wait);
  // Whether a key can be had without waiting for the caller: bytes read and
  // not decoded yet, or bytes the stream says have arrived.
  bool HasInput() { return !buf_.empty() || r_->Unread() > 0; }

 private:
  Result<uint8_t> readByte(sys::Duration wait);
  void peekEat(uint8_t want, sys::Duration wait);
  Key escape();
  Result<Key> eatIAC(sys::Duration wait);

  Stream* r_;
  std::string buf_;  // read and not yet decoded, oldest first
};

inline Keyboard NewKeyboard(Stream* source) { return Keyboard(source); }

// The key for a collected escape sequence (introducer and what followed).
Key decodeCSI(std::string_view sequence);
bool containsNum(std::string_view sequence, char digit);
// A KeyChar whose character is letter, ignoring ASCII case.
bool KeyCharEquals(const Key& key, char32_t letter);

}  // namespace comm
