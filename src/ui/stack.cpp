/*
 * Turns wheel reports into Up and Down through the screen's own Key, and finds the legend word
 * under a click.
 */
#include "ui/stack.h"

namespace ui {

Step Screen::Mouse(const comm::Key& k, Door& d) {
  if (k.Button == comm::MouseButton::WheelUp) return Key(comm::Key{comm::KeyUp}, d);
  if (k.Button == comm::MouseButton::WheelDown) return Key(comm::Key{comm::KeyDown}, d);
  return Stay();
}

std::string_view WordAt(std::string_view line, int col) {
  const size_t at = static_cast<size_t>(col - 1);
  // Column 0 wraps to a huge at, so both bounds are tested before line[at] is read.
  if (col < 1 || at >= line.size() || line[at] == ' ') return {};
  // In "ab cd", col 5 gives at 4, first 3: "cd".
  size_t first = line.rfind(' ', at);
  first = first == std::string_view::npos ? 0 : first + 1;
  const size_t end = line.find(' ', at);
  return line.substr(first, end == std::string_view::npos ? line.npos : end - first);
}

}  // namespace ui
