/*
 * Moves one selected index by entries, pages or clicks, against the entry count the caller passes
 * in each time.
 */
#include "ui/listnav.h"

#include <algorithm>

namespace ui {

void ListNav::Move(int d, int n) {
  if (n <= 0) return;
  sel += d;
  if (sel < 0) sel = n - 1;
  if (sel >= n) sel = 0;
}

void ListNav::Page(int d, int n, int page) {
  if (n <= 0 || page <= 0) return;
  const int pages = (n + page - 1) / page;
  int p = sel / page + d;
  // Wraps to the end page, not modulo: 45 entries by 21 make 3 pages, so p = 3 becomes 0.
  if (p < 0) p = pages - 1;
  if (p >= pages) p = 0;
  sel = std::min(p * page, n - 1);
}

void ListNav::Jump(int d, int n, int page) {
  if (n <= 0) return;
  // Only the sign of d counts here, not its size.
  if (d < 0) {
    sel = sel == 0 ? n - 1 : std::max(0, sel - page);
  } else {
    sel = sel == n - 1 ? 0 : std::min(n - 1, sel + page);
  }
}

// The outer max comes last so that n = 0 gives 0, not -1.
void ListNav::Clamp(int n) { sel = std::max(0, std::min(sel, n - 1)); }

ListNav::Click ListNav::ClickAt(int index, int n) {
  if (index < 0 || index >= n) return Click::Nothing;
  if (index == sel) return Click::Again;
  sel = index;
  return Click::Selected;
}

}  // namespace ui
