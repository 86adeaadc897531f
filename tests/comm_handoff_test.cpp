// Handing the caller's socket to a child program. The child is this test
// program started again with BROVEX_HANDOFF_CHILD naming the descriptor:
// it talks to the caller and then leaves the socket as a careless child
// would, non-blocking with time-outs of its own.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/deadline.h"
#include "comm/handoff.h"
#include "comm/link.h"
#include "support/doorproc.h"
#include "support/tempdir.h"

namespace {

// Runs before main when this program is the child.
const bool kChildDone = [] {
  const char* v = std::getenv("BROVEX_HANDOFF_CHILD");
  if (!v) return false;
  int fd = std::atoi(v);
  const char msg[] = "hello from the child";
  int rc = ::send(fd, msg, sizeof msg - 1, MSG_NOSIGNAL) == sizeof msg - 1 ? 0 : 3;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  struct timeval tv = {5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  ::_exit(rc);
}();

int64_t timeoutMs(int fd, int opt) {
  struct timeval tv{};
  socklen_t l = sizeof tv;
  if (::getsockopt(fd, SOL_SOCKET, opt, &tv, &l) != 0) return -1;
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

void expectDoorSettings(int fd, const char* when) {
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << when;
  EXPECT_EQ(timeoutMs(fd, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs) << when;
  EXPECT_EQ(timeoutMs(fd, SO_SNDTIMEO), comm::kDoorSocketTimeoutMs) << when;
}

std::string selfExe() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::string slurp(const std::string& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(Handoff, ChildTalksToTheCallerAndTheDoorsSettingsComeBack) {
  (void)kChildDone;
  auto p = doorproc::LoopbackPair();
  ASSERT_TRUE(p) << p.error().Text();
  auto s = comm::FromDoorHandle(static_cast<uintptr_t>(p->door));
  ASSERT_TRUE(s) << s.error().Text();
  // The door's descriptors are close-on-exec; the hand-over must open this
  // one to the child.
  ASSERT_NE(::fcntl(p->door, F_GETFD) & FD_CLOEXEC, 0);

  std::string cmd = "BROVEX_HANDOFF_CHILD=" + std::to_string(p->door) + " '" + selfExe() + "'";
  auto st = comm::RunInheritedConsole(cmd, "", static_cast<uintptr_t>(p->door));
  ASSERT_TRUE(st) << st.error().Text();

  char buf[64] = {};
  ssize_t n = ::recv(p->caller, buf, sizeof buf, 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "hello from the child");
  expectDoorSettings(p->door, "after the child");
  EXPECT_EQ(::fcntl(p->door, F_GETFD) & FD_CLOEXEC, 0) << "stays inheritable";

  // And the door reads its caller again.
  ASSERT_EQ(::send(p->caller, "k", 1, 0), 1);
  char k;
  auto r = (*s)->Read(&k, 1);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(k, 'k');
  ::close(p->door);
  ::close(p->caller);
}

TEST(Handoff, ChildThatCannotStart) {
  auto p = doorproc::LoopbackPair();
  ASSERT_TRUE(p) << p.error().Text();
  ::fcntl(p->door, F_SETFL, ::fcntl(p->door, F_GETFL) | O_NONBLOCK);
  auto st = comm::RunInheritedConsole("true", "/nonexistent/brovex/dir",
                                      static_cast<uintptr_t>(p->door));
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().Text().rfind("view: ", 0), 0u) << st.error().Text();
  EXPECT_NE(base::SysCode(st.error()), 0);
  expectDoorSettings(p->door, "after a failed start");
  ::close(p->door);
  ::close(p->caller);
}

TEST(Handoff, CommandsOnTheLocalConsole) {
  testsupport::TempDir tmp;
  const std::string& dir = tmp.path();
  std::string backslashed = dir;
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  std::string cwd = std::filesystem::current_path().string();
  struct {
    const char* name;
    std::string cmd, dir, file, want;
  } cases[] = {
      // The door waits for the child: the file is there when it returns.
      {"given dir", "sleep 0.1; pwd > out", dir, dir + "/out", dir + "\n"},
      {"dir in the door's own form", "pwd > out2", backslashed, dir + "/out2", dir + "\n"},
      {"door's own dir", "pwd > '" + dir + "/out3'", "", dir + "/out3", cwd + "\n"},
      {"failing command", "echo ran > out4; exit 3", dir, dir + "/out4", "ran\n"},
  };
  for (const auto& c : cases) {
    auto st = comm::RunInheritedConsole(c.cmd, c.dir, 0);
    ASSERT_TRUE(st) << c.name << ": " << st.error().Text();
    EXPECT_EQ(slurp(c.file), c.want) << c.name;
  }
}

}  // namespace
