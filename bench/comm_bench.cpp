// How promptly the socket stream keeps its waits, on a loopback
// connection: the keyboard's short limits (20, 80, 150 ms) must end on
// time, and a byte that arrives during a wait must be handed over at once.
// Prints medians and worst cases in microseconds; asserts nothing.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "comm/keyboard.h"
#include "comm/link.h"
#include "support/doorproc.h"

using namespace std::chrono_literals;
using Micros = std::chrono::duration<double, std::micro>;

namespace {

void report(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  std::printf("%-40s n=%3zu  median %8.0f us  p90 %8.0f us  max %8.0f us\n", what, us.size(),
              us[us.size() / 2], us[us.size() * 9 / 10], us.back());
}

}  // namespace

int main() {
  auto p = doorproc::LoopbackPair();
  if (!p) {
    std::fprintf(stderr, "%s\n", p.error().Text().c_str());
    return 1;
  }
  auto s = comm::FromDoorHandle(static_cast<uintptr_t>(p->door));
  if (!s) {
    std::fprintf(stderr, "%s\n", s.error().Text().c_str());
    return 1;
  }
  comm::Stream& st = **s;
  char buf[64];

  // A deadline with nothing arriving: how far past it the read returns.
  for (auto limit : {20ms, 80ms, 150ms}) {
    std::vector<double> over;
    for (int i = 0; i < 25; ++i) {
      sys::Time deadline = sys::Now() + limit;
      (void)st.SetReadDeadline(deadline);
      (void)st.Read(buf, sizeof buf);
      over.push_back(Micros(sys::Now() - deadline).count());
    }
    char name[64];
    std::snprintf(name, sizeof name, "overrun of a %lld ms deadline",
                  static_cast<long long>(limit.count()));
    report(name, over);
  }
  (void)st.SetReadDeadline(sys::Time{});

  // A byte arriving mid-wait: from its send to the read's return.
  std::vector<double> lat;
  for (int i = 0; i < 200; ++i) {
    sys::Time sent;
    std::thread t([&] {
      std::this_thread::sleep_for(2ms);
      sent = sys::Now();
      (void)::send(p->caller, "k", 1, 0);
    });
    (void)st.Read(buf, sizeof buf);
    sys::Time got = sys::Now();
    t.join();
    lat.push_back(Micros(got - sent).count());
  }
  report("byte sent to read returned", lat);

  // A lone ESC through the decoder, read as the key loop reads: the key
  // comes 150 ms after the byte.
  comm::Keyboard kb;
  std::vector<double> esc;
  for (int i = 0; i < 15; ++i) {
    sys::Time sent = sys::Now();
    (void)::send(p->caller, "\x1b", 1, 0);
    for (;;) {
      if (kb.Take(sys::Now())) break;
      const sys::Time ask = kb.AskAgainAt();
      (void)st.SetReadDeadline(ask);
      auto n = st.Read(buf, sizeof buf);
      (void)st.SetReadDeadline(sys::Time{});
      if (n && *n > 0) kb.Feed(std::string_view(buf, *n), sys::Now());
    }
    esc.push_back(Micros(sys::Now() - sent - comm::kEscWait).count());
  }
  report("lone ESC key, past its 150 ms wait", esc);
  ::close(p->door);
  ::close(p->caller);
  return 0;
}
