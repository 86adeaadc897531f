// The keyboard decoder over whatever a caller's terminal (or a stranger on
// the port) sends, arriving in arbitrary pieces after arbitrary pauses. The
// input is the wait mode (first byte), then pieces: a pause byte (units of
// 5 ms), a length byte and that many bytes. The decoder must end when the
// stream does, without a hang, and give only well-formed keys.
#include <deque>
#include <string>

#include "comm/keyboard.h"
#include "support/fuzzing.h"

namespace {

// Plays the pieces against the real clock's deadlines without sleeping: a
// read whose deadline comes before the next piece's pause is over fails at
// once and counts the wait against that pause.
class PiecesStream : public comm::Stream {
 public:
  struct Piece {
    std::string bytes;
    sys::Duration pause;
  };
  std::deque<Piece> pieces;
  bool zeroAtEnd = false;  // a last read of 0 bytes instead of the end error

  base::Status Close() override { return {}; }
  base::Status SetReadDeadline(sys::Time d) override {
    deadline_ = d;
    return {};
  }
  base::Status SetWriteDeadline(sys::Time) override { return {}; }
  base::Status Write(std::string_view, size_t* written) override {
    if (written) *written = 0;
    return {};
  }
  base::Result<size_t> Read(char* buf, size_t len) override {
    if (pieces.empty()) {
      if (zeroAtEnd) return size_t{0};
      return base::Fail(base::ErrEOF());
    }
    Piece& p = pieces.front();
    if (deadline_ != sys::Time{}) {
      sys::Duration left = deadline_ - sys::Now();
      if (left < p.pause) {
        p.pause -= std::max(left, sys::Duration{std::chrono::milliseconds(1)});
        return base::Fail(base::Wrap("read", base::ErrDeadline()));
      }
    }
    p.pause = {};
    size_t n = std::min(len, p.bytes.size());
    p.bytes.copy(buf, n);
    p.bytes.erase(0, n);
    if (p.bytes.empty()) pieces.pop_front();
    return n;
  }

 private:
  sys::Time deadline_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  // Mode 0: waits without limit; else a limit of 10 ms steps.
  const sys::Duration wait = std::chrono::milliseconds(10 * (mode & 0x7f));
  std::deque<PiecesStream::Piece> pieces;
  size_t bytes = 0;
  sys::Duration pauses{};
  for (size_t i = 1; i + 1 < size;) {
    PiecesStream::Piece p;
    p.pause = std::chrono::milliseconds(5 * data[i]);
    size_t len = std::min<size_t>(data[i + 1], size - i - 2);
    p.bytes.assign(reinterpret_cast<const char*>(data + i + 2), len);
    i += 2 + len;
    bytes += len;
    pauses += p.pause;
    if (len > 0) pieces.push_back(std::move(p));
  }

  // The same input on a telnet link (the socket) and off it; off it, as
  // after the door asked the terminal's size and turned mouse reports on.
  for (comm::Telnet telnet : {comm::Telnet::Yes, comm::Telnet::No}) {
    PiecesStream s;
    s.zeroAtEnd = (mode & 0x80) != 0;
    s.pieces = pieces;
    comm::Keyboard kbd(&s, telnet);
    if (telnet == comm::Telnet::No) {
      kbd.SizeAsked();
      kbd.MouseReports(true);
    }
    // Every call takes a byte, or a wait of at least a millisecond off a
    // pause, or ends: far more calls than that is a hang.
    const size_t bound =
        bytes + static_cast<size_t>(pauses / std::chrono::milliseconds(1)) + pieces.size() + 16;
    size_t keys = 0;
    for (size_t calls = 0;; ++calls) {
      FUZZ_CHECK(calls <= bound);
      auto next = kbd.Next(wait);
      if (!next) {
        FUZZ_CHECK(!next.error().Text().empty());
        if (base::Is(next.error(), base::ErrEOF())) break;
        FUZZ_CHECK(base::Is(next.error(), base::ErrDeadline()));
        continue;
      }
      const comm::Key& k = *next;
      FUZZ_CHECK(k.Kind <= comm::KeyMouse);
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
    }
    FUZZ_CHECK(keys <= bytes);
  }
  return 0;
}
