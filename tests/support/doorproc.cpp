/*
 * Runs the door as a child process while the test holds the other end of its connection, a
 * loopback TCP socket or a pseudo-terminal's master. Start makes the link, writes door32.sys and
 * only then starts the process. From then on received_ grows through drain alone, which WaitFor,
 * Wait and Stderr call, so the door's output moves only while one of them runs. Once callerEnded_
 * is set, the caller's end is not read again.
 */
#include "support/doorproc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace doorproc {

namespace {

base::Error errnoErr(const std::string& what) {
  // Saved first, since the calls that build the error may change errno.
  int e = errno;
  return base::Wrap(what, base::SysError(std::strerror(e), e));
}

}  // namespace

base::Result<SocketPair> LoopbackPair(int rcvbuf) {
  int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ls < 0) return base::Fail(errnoErr("socket"));
  struct sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t alen = sizeof addr;
  // The port in addr is still 0, so bind picks a free one and getsockname writes it back for the
  // connect below.
  if (::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(ls, 1) != 0 ||
      ::getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
    base::Error e = errnoErr("listen");
    ::close(ls);
    return base::Fail(e);
  }
  SocketPair p;
  p.caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (p.caller >= 0 && rcvbuf > 0) {
    (void)::setsockopt(p.caller, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  }
  // The kernel completes the connection into the listen queue, so connect returns before accept is
  // called and one thread can make both ends.
  if (p.caller < 0 || ::connect(p.caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    base::Error e = errnoErr("connect");
    ::close(ls);
    if (p.caller >= 0) ::close(p.caller);
    return base::Fail(e);
  }
  p.door = ::accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
  // Built before close can change errno; it is used only if accept failed.
  base::Error e = errnoErr("accept");
  ::close(ls);
  if (p.door < 0) {
    ::close(p.caller);
    return base::Fail(e);
  }
  return p;
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string Door32Text(const Door32& d) {
  std::string s;
  // A reader knows each value by its line number alone, so the order here is the format.
  for (const std::string& v :
       {std::to_string(d.commType), std::to_string(d.handle), std::to_string(d.baud), d.bbsid,
        std::to_string(d.userRec), d.realName, d.alias, std::to_string(d.security),
        std::to_string(d.timeLeft), std::to_string(d.emulation), std::to_string(d.node)}) {
    s += v + "\r\n";
  }
  return s;
}

base::Result<std::unique_ptr<Door>> Door::Start(Options opt) {
  std::unique_ptr<Door> d(new Door());
  testsupport::Command c{.exe = opt.exe, .args = opt.args, .cwd = opt.nodeDir};
  // The BBS's locators stay out unless a test names them.
  c.env = {"RA", "RABBS", "ELE", "ELEBBS"};
  c.env.insert(c.env.end(), opt.env.begin(), opt.env.end());
  int doorSock = -1;
  if (opt.link == Link::Socket || opt.link == Link::Stdio) {
    auto p = LoopbackPair(opt.callerRcvBuf);
    if (!p) return base::Fail(p.error());
    doorSock = p->door;
    // From here d owns the caller's end, and its destructor closes it on the early returns below.
    d->caller_ = p->caller;
    if (opt.doorSndBuf > 0) {
      (void)::setsockopt(doorSock, SOL_SOCKET, SO_SNDBUF, &opt.doorSndBuf, sizeof opt.doorSndBuf);
    }
    if (opt.link == Link::Socket) {
      // The file names the descriptor by number, so the door must inherit it under this same
      // number.
      opt.drop.handle = static_cast<int64_t>(doorSock);
      // The one descriptor the BBS lets the door inherit.
      c.inherit = {doorSock};
      c.err = testsupport::kToOut;
      d->outIsErr_ = true;
    } else {
      if (opt.drop.handle == 0) opt.drop.handle = -1;
      // The connection on standard input and output, nothing else.
      c.in = c.out = doorSock;
    }
  } else {
    auto t = testsupport::OpenTerminal(opt.termRows, opt.termCols);
    if (!t) return base::Fail(t.error());
    d->caller_ = t->master;
    c.terminal = t->slave;
  }
  // Closes this process's copy of the door's socket on each return, which on success is after the
  // door has started. With a copy left open here, the caller's end would not see the connection
  // end when the door exits.
  struct CloseSock {
    int fd;
    ~CloseSock() {
      if (fd >= 0) ::close(fd);
    }
  } closeSock{doorSock};
  if (opt.writeDrop) {
    std::ofstream f(opt.nodeDir + "/door32.sys", std::ios::binary);
    f << Door32Text(opt.drop);
    // The flush brings a failed write to light before the door is started on the file.
    if (!f.flush()) return base::Fail("write door32.sys in " + opt.nodeDir);
  }
  auto p = testsupport::Process::Start(c);
  if (!p) return base::Fail(p.error());
  d->proc_ = std::move(*p);
  return d;
}

Door::~Door() {
  // The process goes first, so a door still running does not see its caller hang up beforehand.
  proc_.reset();
  if (caller_ >= 0) ::close(caller_);
}

// Makes at most one read of up to 4096 bytes from the caller's end, and only when Drain returns
// true; -1 stands for a caller's end that is closed or finished. EINTR and EAGAIN change nothing,
// and the next call tries again.
void Door::drain(int timeoutMs) {
  int also = caller_ >= 0 && !callerEnded_ ? caller_ : -1;
  if (!proc_->Drain(timeoutMs, also)) return;
  char buf[4096];
  ssize_t r = ::read(caller_, buf, sizeof buf);
  if (r > 0) {
    received_.append(buf, static_cast<size_t>(r));
  } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
    // EIO on a pseudo-terminal whose other side is closed.
    callerEnded_ = true;
  }
}

base::Status Door::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // A pseudo-terminal's master is not a socket: send fails with ENOTSOCK and write takes its
    // place.
    if (n < 0 && errno == ENOTSOCK) n = ::write(caller_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Fail(errnoErr("send"));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

bool Door::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searched before the end is checked, so text that came with the last bytes still counts. With
    // a timeout of 0 this search is all that happens, and nothing is read.
    if (received_.find(text) != std::string::npos) return true;
    if (callerEnded_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    drain(static_cast<int>(std::min<int64_t>(left.count(), 50)));
  }
}

void Door::HangUp(bool reset) {
  if (caller_ < 0) return;
  if (reset) {
    // Lingering for 0 seconds makes close drop unsent data and send a reset in place of the normal
    // end of the connection.
    struct linger l = {1, 0};
    (void)::setsockopt(caller_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  ::close(caller_);
  caller_ = -1;
  callerEnded_ = true;
}

bool Door::Running() { return proc_->Running(); }

int Door::Wait(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  // The caller's end is read all the while: a door whose output finds no
  // room would never end.
  while (proc_->Running()) {
    if (std::chrono::steady_clock::now() >= end) {
      proc_->Kill();
      return -1;
    }
    drain(20);
  }
  // Whatever the door wrote before it ended is still on its way.
  for (int i = 0; i < 100 && (caller_ >= 0 && !callerEnded_); ++i) drain(10);
  // The process has already ended, so no time is needed to collect its exit code.
  return proc_->Wait(std::chrono::seconds(0));
}

const std::string& Door::Stderr() {
  drain(0);
  return outIsErr_ ? proc_->Out() : proc_->Err();
}

}  // namespace doorproc
