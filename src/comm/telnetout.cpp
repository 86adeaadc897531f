/*
 * Doubles each 255 on its way out and turns a partial wire count back into a count of the caller's
 * bytes.
 */
#include "comm/telnetout.h"

#include <string>

namespace comm {

base::Status WriteTelnet(std::string_view data, size_t* written, bool& owed,
                   const std::function<base::Status(std::string_view, size_t*)>& send) {
  if (written) *written = 0;
  if (owed) {
    size_t n = 0;
    // A failure here leaves owed set and *written at 0, so the next call tries the same half
    // again.
    if (base::Status s = send("\xff", &n); !s) return s;
    owed = false;
  }
  if (data.find('\xff') == std::string_view::npos) return send(data, written);

  std::string wire;
  wire.reserve(data.size() + 16);
  for (char c : data) {
    wire += c;
    if (c == '\xff') wire += c;
  }
  size_t sent = 0;
  base::Status s = send(wire, &sent);
  if (s) {
    if (written) *written = data.size();
    return s;
  }
  // Map the bytes on the wire back to the bytes of data.
  size_t src = 0, pos = 0;
  while (src < data.size()) {
    size_t w = data[src] == '\xff' ? 2 : 1;
    if (pos + w <= sent) {
      pos += w;
      ++src;
      continue;
    }
    // For a, 255, b with sent at 2, the pair is split: src ends at 2 and owed is set.
    if (w == 2 && pos + 1 == sent) {
      owed = true;
      ++src;
    }
    break;
  }
  if (written) *written = src;
  return s;
}

}  // namespace comm
