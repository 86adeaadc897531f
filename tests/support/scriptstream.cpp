/*
 * Plays queued chunks back to a reader and moves a script clock instead of sleeping. Then fills
 * the queue, and Read takes from its front, checking the chunk's pause against the limit worked
 * out from SetReadDeadline. Reads and writes are recorded for the test to inspect.
 */
#include "support/scriptstream.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

ScriptStream& ScriptStream::Then(std::string_view bytes, sys::Duration pause) {
  if (pause == sys::Duration::zero() && !script_.empty()) {
    script_.back().bytes.append(bytes);
  } else {
    script_.push_back({std::string(bytes), pause});
  }
  return *this;
}

ScriptStream& ScriptStream::EndWith(base::Error e) {
  end_ = std::move(e);
  return *this;
}

base::Status ScriptStream::Close() {
  closed_ = true;
  return {};
}

base::Result<size_t> ScriptStream::Read(char* buf, size_t len) {
  ReadCall call;
  // A default-constructed time means that no deadline is set.
  bool limited = honour_ && rdeadline_ != sys::Time{};
  // No script time passes between setting a deadline and reading: the
  // limit is the wait as it was asked for, less the instant the reader
  // took to pass the deadline on, which the rounding takes away.
  if (limited) {
    call.limit = std::max(std::chrono::round<std::chrono::milliseconds>(rdeadline_ - deadlineSetAt_),
                          std::chrono::milliseconds::zero());
  }
  if (script_.empty()) {
    reads_.push_back(call);
    return base::Fail(end_);
  }
  Chunk& c = script_.front();
  // With a pause of 500 ms and a limit of 200 ms this read times out and leaves 300 ms for the
  // next. A limit equal to the pause delivers the bytes.
  if (limited && call.limit < c.pause) {
    c.pause -= call.limit;
    clock_.elapsed += call.limit;
    call.timedOut = true;
    reads_.push_back(call);
    return base::Fail(base::ErrDeadline());
  }
  clock_.elapsed += c.pause;
  // If buf is too small for the chunk, the rest stays queued with no pause and the next read gets
  // it at once.
  c.pause = {};
  size_t n = std::min(len, c.bytes.size());
  std::memcpy(buf, c.bytes.data(), n);
  c.bytes.erase(0, n);
  if (c.bytes.empty()) script_.pop_front();
  call.got = n;
  reads_.push_back(call);
  return n;
}

base::Status ScriptStream::SetReadDeadline(sys::Time deadline) {
  rdeadline_ = deadline;
  deadlineSetAt_ = sys::Now();
  return {};
}

size_t ScriptStream::Unread() {
  if (script_.empty() || script_.front().pause != sys::Duration::zero()) return 0;
  return script_.front().bytes.size();
}

base::Status ScriptStream::SetWriteDeadline(sys::Time) { return {}; }

base::Status ScriptStream::Write(std::string_view data, size_t* written) {
  written_.append(data);
  writes_.emplace_back(data);
  if (written) *written = data.size();
  return {};
}

}  // namespace testsupport
