/*
 * Implements the loopback helpers on POSIX descriptors, carried as uintptr_t so that tests share
 * one interface with Winsock.
 */
#include <sys/socket.h>
#include <unistd.h>

#include "support/doorproc.h"
#include "support/sockconn.h"

namespace testsupport {

base::Result<Loopback> OpenLoopback() {
  auto p = doorproc::LoopbackPair();
  if (!p) return base::Fail(p.error());
  return Loopback{static_cast<uintptr_t>(p->door), static_cast<uintptr_t>(p->caller)};
}

void CloseSocket(uintptr_t h, bool reset) {
  // SocketConn's destructor relies on this for ends never opened or already hung up.
  if (h == kNoSocket) return;
  int fd = static_cast<int>(h);
  if (reset) {
    // Lingering for zero seconds makes close send RST.
    struct linger l = {1, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  ::close(fd);
}

bool SendAll(uintptr_t h, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a fatal SIGPIPE.
    ssize_t n = ::send(static_cast<int>(h), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

long Receive(uintptr_t h, char* buf, size_t len) {
  return static_cast<long>(::recv(static_cast<int>(h), buf, len, 0));
}

}  // namespace testsupport
