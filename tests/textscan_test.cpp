// The keyword search's first pass over a text file, as the processor runs
// it, against a byte-by-byte reading of what it promises.
#include "elebbs/textscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/random.h"

using namespace elebbs;

namespace {

struct places {
  std::vector<uint32_t> loose, cand;
  bool operator==(const places&) const = default;
};

// What scanText finds, with the bytes it leaves to its caller looked at the
// same way.
template <typename F>
places scanned(const std::string& t, size_t m, unsigned char first, unsigned char last, F scan) {
  places p;
  size_t i = scan(t.data(), t.size(), m, first, last, p.loose, p.cand);
  for (; i < t.size(); ++i) {
    if (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))
      p.loose.push_back(static_cast<uint32_t>(i));
    auto folded = [&](size_t at) { return static_cast<unsigned char>(t[at] | 0x20); };
    if (i + m <= t.size() && folded(i) == first && folded(i + m - 1) == last)
      p.cand.push_back(static_cast<uint32_t>(i));
  }
  return p;
}

places byteByByte(const std::string& t, size_t m, unsigned char first, unsigned char last) {
  return scanned(t, m, first, last,
                 [](const char*, size_t, size_t, unsigned char, unsigned char,
                    std::vector<uint32_t>&, std::vector<uint32_t>&) { return size_t{0}; });
}

}  // namespace

TEST(TextScan, FindsWhatByteByByteFinds) {
  testsupport::Rand rnd(7);
  const std::string alphabet("tTeElnN \r\n\r\0x\xC3\x80", 15);
  for (int round = 0; round < 300; ++round) {
    std::string t;
    const size_t len = rnd.Index(300);
    for (size_t i = 0; i < len; ++i) t += alphabet[rnd.Index(alphabet.size())];
    for (const char* k : {"telnet", "t", "tn", "net", "e\xC3"}) {
      const std::string key(k);
      const auto first = static_cast<unsigned char>(key.front() | 0x20);
      const auto last = static_cast<unsigned char>(key.back() | 0x20);
      const places want = byteByByte(t, key.size(), first, last);
      EXPECT_EQ(scanned(t, key.size(), first, last, scanText), want) << round << " " << k;
    }
  }
}
