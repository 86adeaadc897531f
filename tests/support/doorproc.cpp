#include "support/doorproc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace doorproc {

namespace {

Error errnoErr(const std::string& what) {
  int e = errno;
  return Wrap(what, SysError(std::strerror(e), e));
}

// The test's environment with the BBS locators removed and the options'
// entries applied.
std::vector<std::string> doorEnv(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=')); };
  std::vector<std::string> drop = {"RA", "RABBS", "ELE", "ELEBBS"};
  for (const auto& c : changes) drop.push_back(nameOf(c));
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    bool removed = false;
    for (const auto& d : drop) removed = removed || nameOf(s) == d;
    if (!removed) env.push_back(s);
  }
  for (const auto& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

std::vector<char*> cstrs(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result<SocketPair> LoopbackPair(int rcvbuf) {
  int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ls < 0) return Fail(errnoErr("socket"));
  struct sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t alen = sizeof addr;
  if (::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(ls, 1) != 0 ||
      ::getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
    Error e = errnoErr("listen");
    ::close(ls);
    return Fail(e);
  }
  SocketPair p;
  p.caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (p.caller >= 0 && rcvbuf > 0) {
    (void)::setsockopt(p.caller, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  }
  if (p.caller < 0 || ::connect(p.caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    Error e = errnoErr("connect");
    ::close(ls);
    if (p.caller >= 0) ::close(p.caller);
    return Fail(e);
  }
  p.door = ::accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
  Error e = errnoErr("accept");
  ::close(ls);
  if (p.door < 0) {
    ::close(p.caller);
    return Fail(e);
  }
  return p;
}

std::string Door32Text(const Door32& d) {
  std::string s;
  for (const std::string& v :
       {std::to_string(d.commType), std::to_string(d.handle), std::to_string(d.baud), d.bbsid,
        std::to_string(d.userRec), d.realName, d.alias, std::to_string(d.security),
        std::to_string(d.timeLeft), std::to_string(d.emulation), std::to_string(d.node)}) {
    s += v + "\r\n";
  }
  return s;
}

Result<std::unique_ptr<Door>> Door::Start(Options opt) {
  std::unique_ptr<Door> d(new Door());
  int doorSock = -1;
  std::string ptsName;
  if (opt.link == Link::Socket || opt.link == Link::Stdio) {
    auto p = LoopbackPair(opt.callerRcvBuf);
    if (!p) return Fail(p.error());
    doorSock = p->door;
    d->caller_ = p->caller;
    if (opt.link == Link::Socket) {
      opt.drop.handle = static_cast<int64_t>(doorSock);
    } else if (opt.drop.handle == 0) {
      opt.drop.handle = -1;
    }
  } else {
    d->caller_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d->caller_ < 0 || ::grantpt(d->caller_) != 0 || ::unlockpt(d->caller_) != 0) {
      return Fail(errnoErr("posix_openpt"));
    }
    ptsName = ::ptsname(d->caller_);
    struct winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    (void)::ioctl(d->caller_, TIOCSWINSZ, &ws);
  }
  auto closeSock = [&] {
    if (doorSock >= 0) ::close(doorSock);
  };
  if (opt.writeDrop) {
    std::ofstream f(opt.nodeDir + "/door32.sys", std::ios::binary);
    f << Door32Text(opt.drop);
    if (!f.flush()) {
      closeSock();
      return Fail("write door32.sys in " + opt.nodeDir);
    }
  }

  int errp[2];
  if (::pipe2(errp, O_CLOEXEC) != 0) {
    closeSock();
    return Fail(errnoErr("pipe"));
  }
  int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  // Everything the child needs is built before fork: after it, only calls
  // that are safe in a forked child.
  std::vector<std::string> argvS = {opt.exe};
  argvS.insert(argvS.end(), opt.args.begin(), opt.args.end());
  std::vector<std::string> envS = doorEnv(opt.env);
  std::vector<char*> argv = cstrs(argvS), envp = cstrs(envS);

  d->forked_ = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (opt.link == Link::Terminal) {
      ::setsid();
      int slave = ::open(ptsName.c_str(), O_RDWR);
      if (slave < 0) ::_exit(126);
      (void)::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
    } else if (opt.link == Link::Stdio) {
      // The connection on standard input and output, nothing else.
      ::dup2(doorSock, 0);
      ::dup2(doorSock, 1);
    } else {
      ::dup2(devnull, 0);
      ::dup2(errp[1], 1);
      // The one descriptor the BBS lets the door inherit.
      ::fcntl(doorSock, F_SETFD, 0);
    }
    ::dup2(errp[1], 2);
    if (::chdir(opt.nodeDir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Error forkErr = errnoErr("fork");
  ::close(errp[1]);
  if (devnull >= 0) ::close(devnull);
  closeSock();
  if (pid < 0) {
    ::close(errp[0]);
    return Fail(forkErr);
  }
  d->pid_ = pid;
  d->errPipe_ = errp[0];
  return d;
}

Door::~Door() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (caller_ >= 0) ::close(caller_);
  if (errPipe_ >= 0) ::close(errPipe_);
}

void Door::drain(int timeoutMs) {
  struct pollfd p[2];
  int n = 0;
  int callerIdx = -1, errIdx = -1;
  if (caller_ >= 0 && !callerEnded_) {
    callerIdx = n;
    p[n++] = {caller_, POLLIN, 0};
  }
  if (errPipe_ >= 0) {
    errIdx = n;
    p[n++] = {errPipe_, POLLIN, 0};
  }
  if (n == 0) {
    if (timeoutMs > 0) ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return;
  }
  if (::poll(p, static_cast<nfds_t>(n), timeoutMs) <= 0) return;
  char buf[4096];
  if (callerIdx >= 0 && p[callerIdx].revents) {
    ssize_t r = ::read(caller_, buf, sizeof buf);
    if (r > 0) {
      received_.append(buf, static_cast<size_t>(r));
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      // EIO on a pseudo-terminal whose other side is closed.
      callerEnded_ = true;
    }
  }
  if (errIdx >= 0 && p[errIdx].revents) {
    ssize_t r = ::read(errPipe_, buf, sizeof buf);
    if (r > 0) {
      stderr_.append(buf, static_cast<size_t>(r));
    } else if (r == 0) {
      ::close(errPipe_);
      errPipe_ = -1;
    }
  }
}

Status Door::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(caller_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errnoErr("send"));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

bool Door::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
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
    struct linger l = {1, 0};
    (void)::setsockopt(caller_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  ::close(caller_);
  caller_ = -1;
  callerEnded_ = true;
}

bool Door::Running() {
  if (exited_) return false;
  int st;
  if (::waitpid(pid_, &st, WNOHANG) == pid_) {
    exited_ = true;
    status_ = st;
    return false;
  }
  return true;
}

int Door::Wait(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      exited_ = true;
      return -1;
    }
    drain(20);
  }
  // Whatever the door wrote before it ended is still in the pipes.
  for (int i = 0; i < 100 && (errPipe_ >= 0 || (caller_ >= 0 && !callerEnded_)); ++i) drain(10);
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

const std::string& Door::Stderr() {
  drain(0);
  return stderr_;
}

}  // namespace doorproc
