// A caller stream that plays a script, for tests of everything that reads
// keys. The script is chunks of bytes, each arriving after a pause of
// script time. No real time passes: a read whose deadline comes before the
// next chunk's pause is over fails at once with the deadline error and
// counts the wait against the pause; a read without a deadline waits the
// pause out. Each read is recorded with the limit it was given, so tests
// can check the decoder's waits exactly and without sleeping.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/stream.h"

namespace testsupport {

class ScriptStream : public comm::Stream {
 public:
  // honourDeadlines false plays a source that ignores read deadlines (a
  // console without poll): every read waits for its bytes.
  explicit ScriptStream(bool honourDeadlines = true) : honour_(honourDeadlines) {}

  // Bytes that arrive pause after the ones before them. Bytes with no pause
  // join the chunk before them: a real socket hands them over together.
  ScriptStream& Then(std::string_view bytes, sys::Duration pause = {});
  // What reads give once the script has run out (end of stream unless set).
  ScriptStream& EndWith(base::Error e);

  struct ReadCall {
    sys::Duration limit{};  // the time left to the deadline; zero for none
    bool timedOut = false;  // the deadline came before the bytes
    size_t got = 0;
  };
  const std::vector<ReadCall>& Reads() const { return reads_; }
  sys::Time ReadDeadline() const { return rdeadline_; }
  const std::string& Written() const { return written_; }
  // Each write on its own: one per frame the browser sends.
  const std::vector<std::string>& Writes() const { return writes_; }
  bool Closed() const { return closed_; }

  // A clock that script time moves: every pause waited out or cut short
  // by a deadline advances it, so a key loop that reads it sees the
  // script's minutes pass.
  sys::TimeSource& ScriptClock() { return clock_; }
  // What Unsent() reports, asked at each call; 0 when not set.
  std::function<size_t()> unsent;

  base::Status Close() override;
  base::Result<size_t> Read(char* buf, size_t len) override;
  base::Status SetReadDeadline(sys::Time deadline) override;
  base::Status SetWriteDeadline(sys::Time deadline) override;
  base::Status Write(std::string_view data, size_t* written = nullptr) override;
  size_t Unsent() override { return unsent ? unsent() : 0; }
  // The bytes of the next chunk when it has no pause left to run.
  size_t Unread() override;

 private:
  struct Chunk {
    std::string bytes;
    sys::Duration pause;
  };
  bool honour_;
  std::deque<Chunk> script_;
  base::Error end_ = base::ErrEOF();
  std::vector<ReadCall> reads_;
  sys::Time rdeadline_{};
  sys::Time deadlineSetAt_{};
  std::string written_;
  std::vector<std::string> writes_;
  bool closed_ = false;
  struct scriptClock final : sys::TimeSource {
    sys::Time start = sys::Now();
    sys::Duration elapsed{};
    sys::Time Now() override { return start + elapsed; }
    void Sleep(sys::Duration d) override { elapsed += d; }
  } clock_;
};

}  // namespace testsupport
