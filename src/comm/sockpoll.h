// The socket stream's read and write loops for a socket layer that cannot
// wait for bytes up to a deadline of its own. Winsock's blocking receive
// honours only a time-out fixed on the socket, so a read asks how many bytes
// are waiting and, while none are, sleeps in short steps that never run past
// the deadline: a keyboard wait of 80 ms ends after 80 ms.
//
// The socket calls sit behind SocketCalls so the loops are tested without a
// socket and without real waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "sys/clock.h"

namespace comm {

// Windows socket error codes, by what the loops do about them.
// Interrupted, would block, or still in progress: try again soon.
bool isWait(int code);
// The socket's own time-out ran out: try again soon.
bool isTimeout(int code);
// The connection is gone.
bool isReset(int code);
// WSAENOTSOCK: the handle no longer names a socket.
inline constexpr int kNotSocket = 10038;

// Sleep steps of the loops.
inline constexpr std::chrono::milliseconds kIdleStep{20};   // nothing to read yet
inline constexpr std::chrono::milliseconds kRetryStep{10};  // wait- or timeout-class error
inline constexpr std::chrono::milliseconds kErrorStep{15};  // other read errors; write retries

class SocketCalls {
 public:
  virtual ~SocketCalls() = default;
  // The socket's pending error (SO_ERROR); 0 when none or when the query
  // fails.
  virtual int pendingError() = 0;
  // Bytes that can be received without waiting (FIONREAD), or -1 with code
  // set when the query fails.
  virtual long available(int& code) = 0;
  // Whether a receive would return at once (select for reading, no wait).
  // With nothing available that means the caller closed the connection or
  // an error is pending.
  virtual bool readable() = 0;
  // One receive or send: the count, or -1 with code set.
  virtual long recv(char* buf, size_t len, int& code) = 0;
  virtual long send(const char* buf, size_t len, int& code) = 0;
  // The error a failed call reports, with the system's text.
  virtual base::Error errorFor(int code) = 0;
  virtual sys::Time now() = 0;
  virtual void sleep(sys::Duration d) = 0;
};

// Sleeps step, or only the time left when the deadline comes first; with
// the deadline already past, not at all. The zero time is no deadline.
void sleepUntil(SocketCalls& s, sys::Time deadline, sys::Duration step);

// Reads up to len (> 0) bytes: the deadline error when it passes first,
// end of stream when the connection is gone.
base::Result<size_t> pollRead(SocketCalls& s, sys::Time deadline, char* buf, size_t len);
// Sends all of data; on failure *written (when given) holds the count sent.
base::Status pollWrite(SocketCalls& s, sys::Time deadline, std::string_view data, size_t* written);

}  // namespace comm
