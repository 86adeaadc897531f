// The hand-over on Windows: the command runs through the interpreter in a
// console of its own and is waited for; the socket is readied for the child
// and gets the door's settings back on every way out.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "comm/deadline.h"
#include "comm/handoff.h"
#include "support/tempdir.h"
#include "sys/env.h"

namespace {

using testsupport::TempDir;

// A socket of the door's kind: TCP, unconnected is enough for its settings.
struct Sock {
  SOCKET h = INVALID_SOCKET;
  Sock() {
    WSADATA wsa;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    h = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(h, INVALID_SOCKET);
    // Not inheritable until the hand-over makes it so.
    SetHandleInformation(reinterpret_cast<HANDLE>(h), HANDLE_FLAG_INHERIT, 0);
  }
  ~Sock() { closesocket(h); }
  uintptr_t handle() const { return static_cast<uintptr_t>(h); }
  DWORD timeout(int opt) const {
    DWORD v = 0;
    int l = sizeof v;
    if (getsockopt(h, SOL_SOCKET, opt, reinterpret_cast<char*>(&v), &l) != 0) return 0xFFFFFFFF;
    return v;
  }
  bool inheritable() const {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags) &&
           (flags & HANDLE_FLAG_INHERIT) != 0;
  }
};

// Sets a variable for the life of the object, then puts the old value back.
class EnvSet {
 public:
  EnvSet(const char* name, const char* value) : name_(name), old_(sys::Getenv(name)) {
    (void)(value ? sys::Setenv(name, value) : sys::Unsetenv(name));
  }
  ~EnvSet() { (void)(old_.empty() ? sys::Unsetenv(name_) : sys::Setenv(name_, old_)); }

 private:
  std::string name_, old_;
};

TEST(HandoffWin32, PrepareAndRestoreTheSocket) {
  Sock s;
  comm::PrepareHandoff(s.handle());
  EXPECT_TRUE(s.inheritable());
  EXPECT_EQ(s.timeout(SO_RCVTIMEO), 0u);
  EXPECT_EQ(s.timeout(SO_SNDTIMEO), 0u);

  // Whatever the child left, the door's settings come back; the socket
  // stays inheritable.
  u_long one = 1;
  ASSERT_EQ(ioctlsocket(s.h, FIONBIO, &one), 0);
  comm::RestoreHandoff(s.handle());
  EXPECT_TRUE(s.inheritable());
  EXPECT_EQ(s.timeout(SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_EQ(s.timeout(SO_SNDTIMEO), comm::kDoorSocketTimeoutMs);
}

TEST(HandoffWin32, RunsInTheGivenDirectoryAndWaits) {
  TempDir t;
  std::string dir = t.Mkdir("node");
  // The file is there the moment the call returns: the door waited. A
  // non-zero exit code is no error.
  auto st = comm::RunInheritedConsole("echo ran> marker.txt & exit 3", dir, 0);
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_TRUE(std::filesystem::exists(dir + "/marker.txt"));
}

TEST(HandoffWin32, EmptyDirectoryIsTheDoorsOwn) {
  TempDir t;
  std::string dir = t.Mkdir("cwd");
  // Without ComSpec the interpreter is found under SystemRoot.
  {
    testsupport::InDir in(dir);
    EnvSet noComSpec("ComSpec", nullptr);
    auto st = comm::RunInheritedConsole("echo ran> here.txt", "", 0);
    EXPECT_TRUE(st) << st.error().Text();
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/here.txt"));
}

TEST(HandoffWin32, FailureToStartRestoresTheSocket) {
  Sock s;
  EnvSet badShell("ComSpec", "C:\\no\\such\\shell.exe");
  auto st = comm::RunInheritedConsole("echo never", "", s.handle());
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Text().starts_with("view: ")) << st.error().Text();
  EXPECT_NE(base::SysCode(st.error()), 0);
  EXPECT_EQ(s.timeout(SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_EQ(s.timeout(SO_SNDTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_TRUE(s.inheritable());
}

}  // namespace
