// The browser's screen: a framed two-pane picture of the state, 24 rows by
// 79 columns, as the escape sequences that draw it whole. The painter sends
// the caller only what differs from the screen last sent.
#pragma once

#include <string>
#include <string_view>

#include "ui/browser.h"

namespace ui {

constexpr int kDescLines = 15;
constexpr int kDescWidth = 45;
constexpr int kStatusRow = 24;

// The whole screen for the state.
std::string Frame(const Browser& b);

// A bottom-row message, as sent over the status line.
std::string FlashBytes(std::string_view message);

// text of exactly width code points: cut, or filled with spaces.
std::string padVis(std::string_view text, int width);
std::string bytesRepeat(char b, int count);
// A bottom-row text as the terminal gets it: control bytes made harmless,
// fitted to 79 columns, encoded to CP437.
std::string statusBytes(std::string_view text);
// The status line: the key legend, shortened when the counters would not
// fit beside it in 79 columns, then the counters.
std::string statusLine(std::string_view counters);

}  // namespace ui
