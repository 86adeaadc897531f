// The keyboard decoder over whatever a caller's terminal (or a stranger on
// the port) sends, arriving in arbitrary pieces after arbitrary pauses. The
// input is a mode byte, then pieces: a pause byte (units of 5 ms), a length
// byte and that many bytes. The decoder must give only well-formed keys,
// never more than bytes, and hold nothing at the end but a telnet command.
#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "comm/keyboard.h"
#include "support/fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  struct Piece {
    std::string bytes;
    sys::Duration pause;
  };
  std::deque<Piece> pieces;
  size_t bytes = 0;
  for (size_t i = 1; i + 1 < size;) {
    Piece p;
    p.pause = std::chrono::milliseconds(5 * data[i]);
    size_t len = std::min<size_t>(data[i + 1], size - i - 2);
    p.bytes.assign(reinterpret_cast<const char*>(data + i + 2), len);
    i += 2 + len;
    bytes += len;
    if (len > 0) pieces.push_back(std::move(p));
  }

  // The same input on a telnet link (the socket) and off it; off it, as
  // after the door asked the terminal's size and turned mouse reports on.
  for (comm::Telnet telnet : {comm::Telnet::Yes, comm::Telnet::No}) {
    comm::Keyboard kbd(telnet);
    if (telnet == comm::Telnet::No) {
      kbd.SizeAsked();
      kbd.MouseReports(true);
    }
    size_t keys = 0;
    auto check = [&](const comm::Key& k) {
      FUZZ_CHECK(k.Kind <= comm::KeyDevice);
      if (k.Kind == comm::KeyDevice) {
        const std::string& a = kbd.DeviceAnswer();
        FUZZ_CHECK(a.size() >= 3 && a.size() <= comm::kMaxAnswerBytes + 1 && a.back() == 'c');
      }
      if (k.Kind == comm::KeyMouse) {
        FUZZ_CHECK(k.Row >= 1 && k.Col >= 1 && k.Button != comm::MouseButton::None);
      }
      if (k.Kind == comm::KeyChar) FUZZ_CHECK(k.Ch >= 0x20 && k.Ch <= 0xff);
      if (k.Kind == comm::KeyFn) FUZZ_CHECK(k.Ch >= 1 && k.Ch <= 12);
      // Alt comes only with a printable key.
      if (k.Alt) FUZZ_CHECK(k.Kind == comm::KeySpace || (k.Kind == comm::KeyChar && k.Ch < 0x7f));
      // Off telnet every byte 255 is a key of its own.
      if (telnet == comm::Telnet::No && k.Raw == 0xff) FUZZ_CHECK(k.Kind == comm::KeyChar);
      ++keys;
    };
    // Keys are taken as the key loop takes them: at once, and again when
    // the decoder names a time before the next piece comes. Every key
    // takes a byte, so more keys than bytes is a fault, and so is a time
    // asked for that is already past.
    sys::Time t = sys::Time{} + std::chrono::hours(1000);
    auto takeUntil = [&](sys::Time next) {
      for (;;) {
        FUZZ_CHECK(keys <= bytes);
        if (auto k = kbd.Take(t)) {
          check(*k);
          continue;
        }
        const sys::Time ask = kbd.AskAgainAt();
        if (ask == sys::Time{} || ask > next) return;
        FUZZ_CHECK(ask > t);
        t = ask;
      }
    };
    // Mode's low bit set: the link hands every piece over at once, late,
    // as a link that cannot wait does.
    const bool late = (mode & 1) != 0;
    for (const Piece& p : pieces) {
      if (!late) takeUntil(t + p.pause);
      t += p.pause;
      kbd.Feed(p.bytes, t);
    }
    takeUntil(sys::Time::max());
    // All that can be held at the end is part of a telnet command, which
    // waits for its bytes without a time.
    FUZZ_CHECK(!kbd.Pending() || (telnet == comm::Telnet::Yes && kbd.AskAgainAt() == sys::Time{}));
    FUZZ_CHECK(keys <= bytes);
  }
  return 0;
}
