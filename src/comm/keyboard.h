// Placeholder until the keyboard decoder lands.
#pragma once

#include "comm/stream.h"

namespace comm {

class Keyboard {
 public:
  explicit Keyboard(Stream* s) : r_(s) {}

 private:
  [[maybe_unused]] Stream* r_;
};

}  // namespace comm
