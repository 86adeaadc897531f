// Starting the real door the way EleBBS does, for whole-door tests: in a
// node directory holding a door32.sys that names a socket descriptor the
// door inherits, with the test at the caller's end of a loopback TCP
// connection. Or, for the local console, with the door on a pseudo-terminal
// and the test at its master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "support/proc.h"

namespace doorproc {

// Both ends of a loopback TCP connection (127.0.0.1), close-on-exec.
struct SocketPair {
  int door = -1;    // the BBS's accepted socket, handed to the door
  int caller = -1;  // the caller's telnet client
};
// rcvbuf, when above 0, is the caller's receive buffer (SO_RCVBUF), set
// before connecting so that the window it advertises is small from the
// start: a backlog then stays in the door's send queue, as on a slow line.
base::Result<SocketPair> LoopbackPair(int rcvbuf = 0);
// A telnet client's connection to 127.0.0.1:port (close-on-exec); -1 when
// none could be made.
int ConnectLoopback(int port);

// door32.sys as the BBS writes it, one value per line, CR LF line ends.
struct Door32 {
  int commType = 2;  // 0 local, 2 telnet
  // Filled with the inherited descriptor for Link::Socket; -1 (as the
  // Linux host writes it) for Link::Stdio when left 0.
  int64_t handle = 0;
  int baud = 115200;
  std::string bbsid = "EleBBS 0.10";
  int userRec = 1;
  std::string realName = "Test Caller";
  std::string alias = "Tester";
  int security = 100;
  int timeLeft = 60;
  int emulation = 1;
  int node = 1;
};
std::string Door32Text(const Door32& d);

enum class Link {
  Socket,    // the caller on a loopback socket named in door32.sys
  Terminal,  // a pseudo-terminal (80x24 unless set) as stdin, stdout and controlling terminal
  // The caller's loopback socket as the door's stdin and stdout, door32.sys
  // naming no socket: the Linux host under a telnet daemon (inetd style).
  Stdio,
};

struct Options {
  std::string exe = BROVEX_EXE;
  std::string nodeDir;            // the door's working directory; must exist
  std::vector<std::string> args;  // after the program name
  // "NAME=value" set for the door, "NAME" removed. The BBS locators (RA,
  // RABBS, ELE, ELEBBS) are removed unless named here.
  std::vector<std::string> env;
  Link link = Link::Socket;
  bool writeDrop = true;  // write drop into nodeDir/door32.sys
  int callerRcvBuf = 0;   // Link::Socket: the caller's receive buffer, 0 the default
  int doorSndBuf = 0;     // the door's send buffer on a socket link (SO_SNDBUF), 0 the default
  int termRows = 24, termCols = 80;  // Link::Terminal: the pseudo-terminal's size
  Door32 drop;
};

// A running door. The destructor kills it if it is still running.
class Door {
 public:
  static base::Result<std::unique_ptr<Door>> Start(Options opt);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Sends bytes from the caller's end.
  base::Status Send(std::string_view bytes);
  // Reads what the door sends until text has arrived (counting everything
  // received so far), the caller's end reports the end, or timeout passes.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout);
  // Everything the door sent to the caller so far.
  const std::string& Received() const { return received_; }
  // Ends the caller's side of the connection (a hang-up); Link::Socket only.
  void HangUp(bool reset);
  // Waits for the door to end and gives its exit code; -1 when it did not
  // end in time (it is then killed), or ended by a signal.
  int Wait(std::chrono::milliseconds timeout);
  bool Running();
  // The door's standard error (and, on a socket, standard output) so far.
  const std::string& Stderr();
  // The caller's end: the socket, or the pseudo-terminal's master.
  int CallerFd() const { return caller_; }
  // The door's process id, for reading its figures under /proc.
  int Pid() const { return proc_->Pid(); }
  // The moment just before the door's process was forked.
  std::chrono::steady_clock::time_point Forked() const { return proc_->Started(); }

 private:
  Door() = default;
  void drain(int timeoutMs);

  std::unique_ptr<testsupport::Process> proc_;
  bool outIsErr_ = false;  // the door's standard output goes where its errors go
  int caller_ = -1;
  bool callerEnded_ = false;
  std::string received_;
};

}  // namespace doorproc
