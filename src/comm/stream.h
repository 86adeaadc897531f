// The byte stream to the caller: the socket the BBS lets the door inherit,
// or the local console. Everything shown and everything typed passes here.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "sys/clock.h"

namespace comm {

class Stream {
 public:
  virtual ~Stream() = default;
  virtual base::Status Close() = 0;
  // Reads up to len bytes; on success at least one. Fails with an error
  // that Is(ErrDeadline()) when the read deadline passes, and Is(ErrEOF())
  // when the caller is gone.
  virtual base::Result<size_t> Read(char* buf, size_t len) = 0;
  // A zero Time (sys::Time{}) means no deadline.
  virtual base::Status SetReadDeadline(sys::Time deadline) = 0;
  virtual base::Status SetWriteDeadline(sys::Time deadline) = 0;
  // Sends all of data or fails; *written, when given, receives the count
  // sent before the failure.
  virtual base::Status Write(std::string_view data, size_t* written = nullptr) = 0;
  // Bytes written that have not yet left for the caller, and bytes the
  // caller sent that no read has taken yet, where the system can tell;
  // else 0. The browser holds frames back while a slow line is still
  // carrying earlier ones.
  virtual size_t Unsent() { return 0; }
  virtual size_t Unread() { return 0; }
};

}  // namespace comm
