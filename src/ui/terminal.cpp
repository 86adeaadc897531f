// The caller's terminal as the door learns it: its size, asked at start and
// on Ctrl-L (or read from the console under -local), its mouse, turned
// on once the terminal has shown it answers requests, and the glyphs of the
// control range it draws, from who it says it is. A terminal that answers
// nothing keeps the size start-up chose, no mouse, and look-alikes.
#include <algorithm>
#include <optional>

#include "comm/link.h"
#include "ui/app.h"

namespace ui {

namespace {

// The door asks for row and column 255: a terminal reports no more than
// that unless it ignores the limit, and then the figures mean nothing.
constexpr int kAskedCorner = 255;

}  // namespace

void App::askSize() {
  if (sizeFrom == SizeFrom::Console) {
    comm::ScreenSize s = comm::ConsoleScreenSize();
    if (s.rows >= kMinRows && s.cols >= kMinCols) {
      resize(std::min(s.rows, kMaxRows), std::min(s.cols, kMaxCols));
    }
    return;
  }
  if (sizeFrom != SizeFrom::Terminal) return;
  (void)out->Write(painter.AskSize());
  kbd->SizeAsked();
}

bool App::answersAnsi() {
  askSize();
  const sys::Time until = Now() + std::chrono::seconds(1);
  std::optional<comm::Key> early;
  bool answered = false;
  for (;;) {
    const sys::Duration left = until - Now();
    if (left <= sys::Duration::zero()) break;
    auto k = readKey(left, false);
    if (!k) break;
    if (k->Kind == comm::KeySize) {
      sized(*k);
      answered = true;
      break;
    }
    if (k->Kind != comm::KeyNone && !early) early = *k;
  }
  if (early) pendingKey = early;
  return answered;
}

void App::sized(const comm::Key& answer) {
  // 1 x 1, a report of more than was asked for, or less than the smallest
  // screen: the terminal did not answer the question, and the size known
  // so far stays.
  if (answer.Row < kMinRows || answer.Col < kMinCols || answer.Row > kAskedCorner ||
      answer.Col > kAskedCorner) {
    return;
  }
  resize(std::min<int>(answer.Row, kMaxRows), std::min<int>(answer.Col, kMaxCols));
  if (mouseAllowed && !mouseOn) mouse(true);
}

void App::resize(int newRows, int newCols) {
  if (newRows == rows && newCols == cols) return;
  rows = newRows;
  cols = newCols;
  // The painter sends a grid of another size whole.
  for (auto& s : stack) s->Resized(rows, cols);
  changed();
}

void App::identified() {
  // The glyphs sent as look-alikes meanwhile are sent again as they are.
  if (painter.SetGlyphs(GlyphsFor(kbd->DeviceAnswer()))) changed();
}

void App::mouse(bool on) {
  (void)out->Write(Painter::MouseReports(on));
  mouseOn = on;
  kbd->MouseReports(on);
}

}  // namespace ui
