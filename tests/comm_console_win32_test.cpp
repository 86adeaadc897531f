// The console stream on Windows when standard input and output are pipes,
// as when a sysop pipes keys into a -local run: bytes pass unchanged, a
// read deadline is honoured while nothing is in the pipe, and the closed
// pipe is the end of the stream.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "comm/link.h"

using namespace std::chrono_literals;

namespace {

// Puts pipes in place of standard input and output for the life of the
// object.
class PipedStdio {
 public:
  PipedStdio() {
    EXPECT_TRUE(CreatePipe(&inRead, &inWrite, nullptr, 0));
    EXPECT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 1 << 16));
    oldIn_ = GetStdHandle(STD_INPUT_HANDLE);
    oldOut_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, inRead);
    SetStdHandle(STD_OUTPUT_HANDLE, outWrite);
  }
  ~PipedStdio() {
    SetStdHandle(STD_INPUT_HANDLE, oldIn_);
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut_);
    for (HANDLE h : {inRead, inWrite, outRead, outWrite}) {
      if (h) CloseHandle(h);
    }
  }
  void type(std::string_view b) const {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(inWrite, b.data(), static_cast<DWORD>(b.size()), &n, nullptr));
  }
  void hangUp() {
    CloseHandle(inWrite);
    inWrite = nullptr;
  }
  std::string shown(size_t len) const {
    std::string buf(len, '\0');
    DWORD n = 0;
    if (!ReadFile(outRead, buf.data(), static_cast<DWORD>(len), &n, nullptr)) return "?";
    buf.resize(n);
    return buf;
  }

  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;

 private:
  HANDLE oldIn_, oldOut_;
};

std::string read(comm::Stream& s, size_t len = 64) {
  std::string buf(len, '\0');
  auto n = s.Read(buf.data(), buf.size());
  if (!n) return "error: " + n.error().Text();
  buf.resize(*n);
  return buf;
}

TEST(ConsoleWin32, PipedKeysAndScreen) {
  PipedStdio io;
  auto s = comm::LocalStdio();
  ASSERT_TRUE(s);
  // CP437 bytes go out as they are: a pipe has no code page to convert to.
  std::string frame("\x1b[1;1H\xc9\xcd\xbb \x82", 11);
  size_t written = 0;
  ASSERT_TRUE(s->Write(frame, &written));
  EXPECT_EQ(written, frame.size());
  EXPECT_EQ(io.shown(64), frame);

  io.type("j\x1b[A");
  EXPECT_EQ(read(*s, 2), "j\x1b");
  EXPECT_EQ(read(*s), "[A");

  // Nothing typed: the deadline ends the wait, not before it passes.
  auto start = sys::Now();
  ASSERT_TRUE(s->SetReadDeadline(start + 60ms));
  EXPECT_EQ(read(*s), "error: i/o timeout");
  EXPECT_GE(sys::Now() - start, 60ms);

  // A key arriving during a wait with a deadline ahead.
  ASSERT_TRUE(s->SetReadDeadline(sys::Now() + 10s));
  std::thread later([&] {
    std::this_thread::sleep_for(30ms);
    io.type("q");
  });
  EXPECT_EQ(read(*s), "q");
  later.join();
  ASSERT_TRUE(s->SetReadDeadline(sys::Time{}));

  // The writing end closed: what is left is read, then the end.
  io.type("x");
  io.hangUp();
  EXPECT_EQ(read(*s), "x");
  EXPECT_EQ(read(*s), "error: EOF");
  EXPECT_TRUE(s->Close());
}

// The sysop's messages (start-up failures, -check) reach a redirected
// console output in the console's own characters, as the programs reading
// it expect, not as UTF-8 bytes.
TEST(ConsoleWin32, SysopTextInTheConsolesCodePage) {
  PipedStdio io;
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = GetOEMCP();
  comm::SysopText("caf\xc3\xa9 \xe2\x94\x80\n", true);
  std::string got = io.shown(64);
  EXPECT_EQ(got.find("\xc3\xa9"), std::string::npos) << "UTF-8 passed through";
  // Both of the usual OEM code pages have these two where CP437 has them.
  if (cp == 437 || cp == 850) {
    EXPECT_EQ(got, "caf\x82 \xc4\n");
  }
}

}  // namespace
