// The socket settings the door works with, shared by the socket stream and
// the hand-over to a child. Every setter ignores failure: the socket is the
// BBS's, and a setting it refuses is no reason to refuse the caller.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>

namespace comm {

// Blocking mode. The descriptor's file status is shared with the BBS and
// with any child that inherited it, so it is put back rather than assumed.
inline void setBlocking(int fd) {
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0 && (fl & O_NONBLOCK)) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

// 0 means no time-out at all.
inline int setRecvTimeout(int fd, int64_t ms) {
  struct timeval tv = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

inline void setSocketTimeouts(int fd, int64_t ms) {
  struct timeval tv = {static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace comm
