// The bar of a list screen (the browser's files, the area list, the tag
// list): one set of moves, so Up at the top and paging past the end behave
// the same wherever a caller meets them, and one way a click on a row
// becomes a selection.
#pragma once

namespace ui {

struct ListNav {
  int sel = 0;

  // d entries on; past either end the bar goes around to the other.
  void Move(int d, int n);
  // d pages of page entries on, the bar on the first entry of the page it
  // lands on; past either end the pages go around.
  void Page(int d, int n, int page);
  // d times page entries on, stopping at the first or last entry; from
  // there the bar goes around to the other end.
  void Jump(int d, int n, int page);
  void First() { sel = 0; }
  void Last(int n) { sel = n > 0 ? n - 1 : 0; }
  // The selection kept inside a list that shrank to n entries.
  void Clamp(int n);

  // What a click on entry index did: nothing (no entry there), selected it,
  // or found it already selected, when the screen acts on it as on its
  // Enter or Space.
  enum class Click { Nothing, Selected, Again };
  Click ClickAt(int index, int n);
};

}  // namespace ui
