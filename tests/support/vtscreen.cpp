/*
 * Runs the door's output through libvterm and reads the resulting screen back cell by cell. Feed
 * converts the bytes and hands them to the emulator; At translates one cell, and Text, Row, Dump,
 * Contains and FirstDifference all rest on it. Replies gather in answers_ until TakeAnswers
 * empties it. Rows and columns count from 1 here and from 0 in libvterm, so each crossing adds or
 * takes off one.
 */
#include "support/vtscreen.h"

#include <vterm.h>

#include <utility>

#include "base/cp437.h"

namespace testsupport {

struct VtCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursorVisible_ = val->boolean != 0;
    return 1;
  }
};

namespace {
// The slots go by position: settermprop is the fourth, and libvterm skips those that are null.
const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, VtCallbacks::settermprop,
                                         nullptr, nullptr, nullptr, nullptr};

int colourIndex(const VTermColor& c, bool fg) {
  // The default test must come first: a default colour also carries an indexed or RGB type, and
  // would otherwise come out as a palette number or -2.
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // RGB: the door never sends it
}
}  // namespace

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps this pointer for its callbacks, so the object must stay at one address.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::Feed(std::string_view cp437) {
  std::string utf8 = base::cp437ToString(cp437);
  vterm_input_write(vt_, utf8.data(), utf8.size());
  char out[256];
  for (size_t n; (n = vterm_output_read(vt_, out, sizeof out)) > 0;) answers_.append(out, n);
}

std::string VtScreen::TakeAnswers() {
  char out[256];
  // Mouse reports come from Click and not from Feed, so the emulator's output is drained here once
  // more.
  for (size_t n; (n = vterm_output_read(vt_, out, sizeof out)) > 0;) answers_.append(out, n);
  return std::exchange(answers_, {});
}

void VtScreen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

void VtScreen::Click(int row, int col, int button) {
  // The button call has no position of its own; it reports the place of the last move.
  vterm_mouse_move(vt_, row - 1, col - 1, VTERM_MOD_NONE);
  vterm_mouse_button(vt_, button, true, VTERM_MOD_NONE);
  // The wheel has no release.
  if (button <= 3) vterm_mouse_button(vt_, button, false, VTERM_MOD_NONE);
}

Cell VtScreen::At(int row, int col) const {
  Cell out;
  VTermScreenCell c;
  if (row < 1 || row > rows_ || col < 1 || col > cols_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c)) {
    out.ch = " ";
    return out;
  }
  out.ch.clear();
  if (c.chars[0] == 0) {
    out.ch = " ";
  } else {
    // A cell holds a base character and perhaps combining marks, ended by a zero unless the array
    // is full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) {
      base::AppendUTF8(out.ch, static_cast<char32_t>(c.chars[i]));
    }
  }
  out.fg = colourIndex(c.fg, true);
  out.bg = colourIndex(c.bg, false);
  out.bold = c.attrs.bold != 0;
  out.blink = c.attrs.blink != 0;
  return out;
}

std::string VtScreen::Text(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += At(row, c).ch;
  return s;
}

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtScreen::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string VtScreen::Row(int row) const { return Text(row, 1, cols_); }

std::string VtScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = Row(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    if (r < rows_) out += '\n';
  }
  return out;
}

bool VtScreen::Contains(std::string_view utf8) const {
  // Text that runs over a row's end is found only with the "\n" in it, and blanks at a row's end
  // are never found.
  return Dump().find(utf8) != std::string::npos;
}

std::string FirstDifference(const VtScreen& a, const VtScreen& b, int rows, int cols) {
  auto show = [](const Cell& c) {
    return "'" + c.ch + "' fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) +
           (c.bold ? " bold" : "");
  };
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      // At gives a default blank outside the screen, so a smaller screen compares as if padded.
      Cell x = a.At(r, c), y = b.At(r, c);
      if (x.ch != y.ch || x.fg != y.fg || x.bg != y.bg || x.bold != y.bold) {
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + show(x) +
               " against " + show(y) + "\n  " + a.Row(r) + "\n  " + b.Row(r);
      }
    }
  }
  return "";
}

}  // namespace testsupport
