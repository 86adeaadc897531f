// nodehost: a small stand-in for the BBS, so the door can be tried with a
// telnet client. It does for each caller what EleBBS does before it starts
// a door:
//
//   - accepts the telnet connection on 127.0.0.1 (port 2323 unless -port
//     says otherwise; -port 0 takes any free port) and puts the client in
//     character mode (the telnet options a BBS negotiates at logon);
//   - makes a node directory for the caller under the demo installation
//     (node1, node2, ...: the lowest number no running door is using);
//   - writes door32.sys there naming the accepted socket's descriptor, for
//     a user of the demo's USERS.BBS (record 2, Jane Caller, unless -user
//     says otherwise), so the door finds the caller's area as it would on a
//     BBS;
//   - starts the door in that directory with the descriptor inherited, and
//     closes its own copy, so the connection ends when the door ends.
//
// With -utf8 the door is left as it is and a relay stands between it and
// the caller: the door gets one end of a socket pair, and the relay turns
// the CP437 it sends into UTF-8 on the way to the caller, so a plain telnet
// in a modern (UTF-8) terminal shows the frame as drawn. Without it the
// caller gets the door's own bytes, as from a BBS, for CP437 terminal
// programs (SyncTERM, NetRunner, qodem, PuTTY set to CP437).
//
// With -stdio it starts the door the way the Linux host does, which runs
// under a telnet daemon: door32.sys names handle -1 and the connection is
// the door's standard input and output.
//
//   nodehost [-port N] [-demo DIR] [-user N] [-view CMD] [-exe PATH] [-utf8] [-stdio]
//
// The first line on standard output is "nodehost: listening on
// 127.0.0.1:PORT". SIGINT or SIGTERM stop it and the doors it started.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/flags.h"
#include "base/text.h"
#include "elebbs/codec.h"
#include "base/cp437.h"
#include "elebbs/session.h"
#include "elebbs/sysfiles.h"
#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/proc.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t gStop = 0;
void onStop(int) { gStop = 1; }

void say(const std::string& line) {
  std::printf("nodehost: %s\n", line.c_str());
  std::fflush(stdout);
}

// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: the client stops echoing and
// sends each key as it is typed. The client's answers reach the door, whose
// keyboard passes over telnet commands.
constexpr char kCharacterMode[] = "\xff\xfb\x01\xff\xfb\x03";

struct Caller {
  std::string name, alias;
};

// The door's output as a UTF-8 terminal needs it: CP437 text to UTF-8,
// escape sequences (ASCII) unchanged, telnet commands passed through whole
// and a doubled IAC taken as the data byte 255. Keeps a command cut
// between two reads for the next.
class Utf8Output {
 public:
  std::string Convert(std::string_view in) {
    std::string out;
    for (char ch : in) {
      auto b = static_cast<unsigned char>(ch);
      switch (state_) {
        case State::Data:
          if (b == kIAC) {
            state_ = State::Iac;
          } else {
            base::appendCP437(out, std::string_view(&ch, 1));
          }
          break;
        case State::Iac:
          if (b == kIAC) {
            base::appendCP437(out, std::string_view(&ch, 1));
            state_ = State::Data;
          } else {
            out += static_cast<char>(kIAC);
            out += ch;
            state_ = b == kSB ? State::Sub : b >= kWILL ? State::Option : State::Data;
          }
          break;
        case State::Option:
          out += ch;
          state_ = State::Data;
          break;
        case State::Sub:  // up to and including IAC SE
          out += ch;
          if (b == kIAC) state_ = State::SubIac;
          break;
        case State::SubIac:
          out += ch;
          state_ = b == kSE ? State::Data : State::Sub;
          break;
      }
    }
    return out;
  }

 private:
  static constexpr unsigned char kIAC = 255, kSB = 250, kSE = 240, kWILL = 251;
  enum class State { Data, Iac, Option, Sub, SubIac } state_ = State::Data;
};

// Copies between the caller's socket and the door's end of the pair until
// either side ends, converting what the door sends. Runs in a process of
// its own per caller, so the host's loop stays as it is.
[[noreturn]] void relayUtf8(int caller, int door) {
  Utf8Output conv;
  char buf[8192];
  for (;;) {
    pollfd p[2] = {{caller, POLLIN, 0}, {door, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[0].revents) {
      ssize_t n = ::recv(caller, buf, sizeof buf, 0);
      if (n <= 0 || ::send(door, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
    }
    if (p[1].revents) {
      ssize_t n = ::recv(door, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::string out = conv.Convert(std::string_view(buf, static_cast<size_t>(n)));
      size_t done = 0;
      while (done < out.size()) {
        ssize_t w = ::send(caller, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (w <= 0) ::_exit(0);
        done += static_cast<size_t>(w);
      }
    }
  }
  ::_exit(0);
}

// The name and handle of USERS.BBS record rec (counted from 1).
base::Result<Caller> demoUser(const std::string& sysDir, int rec) {
  std::string path = elebbs::FindFile(sysDir, {"users.bbs", "USERS.BBS"});
  if (path.empty()) return base::Fail("no USERS.BBS in " + sysDir + " (run mkdemo first)");
  auto data = sys::ReadFile(path);
  if (!data) return base::Fail(data.error());
  size_t off = static_cast<size_t>(rec - 1) * elebbs::kUserRecSize;
  if (rec < 1 || data->size() < off + elebbs::kUserRecSize) {
    return base::Fail("USERS.BBS has no record " + std::to_string(rec));
  }
  std::string_view r = std::string_view(*data).substr(off, elebbs::kUserRecSize);
  return Caller{elebbs::pascalString(r.substr(elebbs::kUserNameOff, elebbs::kUserNameField)),
                elebbs::pascalString(r.substr(elebbs::kUserHandleOff, elebbs::kUserNameField))};
}

base::Result<int> listenOn(int port, int& bound) {
  int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ls < 0) return base::Fail(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  (void)::setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t alen = sizeof addr;
  if (::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(ls, 8) != 0 ||
      ::getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
    std::string e = std::strerror(errno);
    ::close(ls);
    return base::Fail("listen on 127.0.0.1:" + std::to_string(port) + ": " + e);
  }
  bound = ntohs(addr.sin_port);
  return ls;
}

struct Host {
  std::string demo;  // absolute
  std::string exe;
  std::string view;
  Caller caller;
  int userRec = 2;
  bool utf8 = false;
  bool stdio = false;  // the Linux host's way: the caller on stdin/stdout
  struct Door {
    int node;
    std::unique_ptr<testsupport::Process> proc;
  };
  std::vector<Door> running;
  // -utf8: one relay process per caller.
  std::vector<std::unique_ptr<testsupport::Process>> relays;

  int freeNode() const {
    for (int n = 1;; ++n) {
      bool used = false;
      for (const Door& d : running) used = used || d.node == n;
      if (!used) return n;
    }
  }

  // Starts the door for the connection sock; the door gets its own copy.
  void start(int sock, const std::string& peer) {
    int node = freeNode();
    std::string dir = demo + "/node" + std::to_string(node);
    (void)::send(sock, kCharacterMode, sizeof kCharacterMode - 1, MSG_NOSIGNAL);
    // The descriptor the door talks to the caller on.
    int doorEnd = sock;
    if (utf8 && (doorEnd = startRelay(sock)) < 0) return;
    doorproc::Door32 d;
    d.commType = 2;
    d.handle = stdio ? -1 : static_cast<int64_t>(doorEnd);
    d.bbsid = "nodehost (brovex demo)";
    d.userRec = userRec;
    // door32.sys holds the names as the BBS stores them: CP437.
    d.realName = base::stringToCP437(caller.name);
    d.alias = base::stringToCP437(caller.alias);
    d.security = 50;
    d.node = node;
    base::Status s = fixture::WriteBytes(dir + "/door32.sys", doorproc::Door32Text(d));
    if (s && !view.empty()) s = fixture::WriteBytes(dir + "/brovex.ini", view + "\n");
    if (!s) {
      say("node " + std::to_string(node) + ": " + s.error().Text());
      if (doorEnd != sock) ::close(doorEnd);
      return;
    }

    testsupport::Command c{.exe = exe,
                           .args = {"-sys=" + demo + "/bbs"},
                           .cwd = dir,
                           .out = testsupport::kInherit,
                           .err = testsupport::kInherit};
    if (stdio) {
      // As a telnet daemon leaves the connection to the BBS and the BBS
      // to its door: on standard input and output.
      c.in = c.out = doorEnd;
    } else {
      // The one descriptor the door inherits: the caller's socket.
      c.inherit = {doorEnd};
    }
    auto door = testsupport::Process::Start(c);
    if (doorEnd != sock) ::close(doorEnd);
    if (!door) {
      say(door.error().Text());
      return;
    }
    int pid = (*door)->Pid();
    running.push_back({node, std::move(*door)});
    say("node " + std::to_string(node) + ": caller " + peer + ", door pid " +
        std::to_string(pid));
  }

  // -utf8: a socket pair whose one end the relay serves; the other end is
  // returned for the door (-1 when none could be made).
  int startRelay(int sock) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      say(std::string("socketpair: ") + std::strerror(errno));
      return -1;
    }
    auto relay = testsupport::Process::Fork(
        {.out = testsupport::kInherit, .err = testsupport::kInherit}, [&]() -> int {
          ::close(pair[0]);
          ::signal(SIGINT, SIG_DFL);
          ::signal(SIGTERM, SIG_DFL);
          relayUtf8(sock, pair[1]);
        });
    ::close(pair[1]);
    if (!relay) {
      say(relay.error().Text());
      ::close(pair[0]);
      return -1;
    }
    relays.push_back(std::move(*relay));
    return pair[0];
  }

  void reap() {
    std::erase_if(relays, [](auto& r) { return !r->Running(); });
    std::erase_if(running, [](Door& d) {
      if (d.proc->Running()) return false;
      std::string how = d.proc->Signal() != 0 ? "signal " + std::to_string(d.proc->Signal())
                                              : "exit " + std::to_string(d.proc->Wait());
      say("node " + std::to_string(d.node) + ": door ended, " + how);
      return true;
    });
  }

  void stopAll() {
    for (Door& d : running) d.proc->Stop(SIGTERM, std::chrono::seconds(10));
    running.clear();
    for (auto& r : relays) r->Stop(SIGTERM, std::chrono::seconds(10));
    relays.clear();
  }
};

std::string peerOf(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = "?";
  ::inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

int main(int argc, char** argv) {
  std::string here = ".";
  if (auto exe = sys::ExecutablePath()) here = sys::Native(sys::winpath::Parent(*exe));

  base::Set fl("nodehost");
  fl.String("port", "2323", "TCP port on 127.0.0.1 (0: any free port)");
  fl.String("demo", "demo", "the demo installation made by mkdemo (its bbs/ and node directories)");
  fl.String("user", "2", "the caller: a record number of the demo's USERS.BBS");
  fl.String("view", "", "viewer command line written to each node's brovex.ini");
  fl.String("exe", here + "/brovex", "the door to start");
  fl.Bool("utf8", false,
          "send the caller UTF-8 instead of the door's CP437 (a plain telnet in a UTF-8 "
          "terminal); without it the caller gets the door's bytes (a CP437 terminal program)");
  fl.Bool("stdio", false,
          "start the door as the Linux host does: the connection on its standard input and "
          "output, handle -1 in door32.sys");
  auto pr = fl.Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (pr.outcome == base::Outcome::Help) {
    std::fputs(fl.Usage().c_str(), stderr);
    return 0;
  }
  int port = 0, userRec = 0;
  int64_t v = 0;
  bool portOk = base::ParseInt64(fl.GetString("port"), v) && v >= 0 && v <= 65535;
  port = static_cast<int>(v);
  bool userOk = base::ParseInt64(fl.GetString("user"), v) && v >= 1 && v <= 65535;
  userRec = static_cast<int>(v);
  if (pr.outcome == base::Outcome::Error || !portOk || !userOk) {
    std::fprintf(stderr, "%s\n%s", pr.outcome == base::Outcome::Error
                                       ? pr.error.c_str()
                                       : "-port takes 0 to 65535, -user a record number",
                 fl.Usage().c_str());
    return 2;
  }

  Host h;
  std::error_code ec;
  h.demo = fs::absolute(fl.GetString("demo"), ec).lexically_normal().string();
  while (h.demo.size() > 1 && h.demo.back() == '/') h.demo.pop_back();
  h.exe = fs::absolute(fl.GetString("exe"), ec).string();
  h.view = fl.GetString("view");
  h.userRec = userRec;
  h.utf8 = fl.GetBool("utf8");
  h.stdio = fl.GetBool("stdio");
  auto caller = demoUser(h.demo + "/bbs", userRec);
  if (!caller) {
    std::fprintf(stderr, "nodehost: %s\n", caller.error().Text().c_str());
    return 1;
  }
  h.caller = *caller;

  int bound = 0;
  auto ls = listenOn(port, bound);
  if (!ls) {
    std::fprintf(stderr, "nodehost: %s\n", ls.error().Text().c_str());
    return 1;
  }
  struct sigaction sa{};
  sa.sa_handler = onStop;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // A caller hanging up while nodehost greets it must not end the host.
  ::signal(SIGPIPE, SIG_IGN);

  say("listening on 127.0.0.1:" + std::to_string(bound));
  say("try: telnet 127.0.0.1 " + std::to_string(bound) + "   (callers are " + h.caller.name +
      "; Ctrl-C stops)");
  while (!gStop) {
    pollfd p{*ls, POLLIN, 0};
    int n = ::poll(&p, 1, 200);
    h.reap();
    if (n <= 0) continue;
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    int sock = ::accept4(*ls, reinterpret_cast<sockaddr*>(&peer), &plen, SOCK_CLOEXEC);
    if (sock < 0) continue;
    h.start(sock, peerOf(peer));
    ::close(sock);
  }
  ::close(*ls);
  h.stopAll();
  say("stopped");
  return 0;
}
