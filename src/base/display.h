// Text as the caller's screen shows it. The terminal draws CP437, one byte a
// column, so a UTF-8 text's width is its count of characters, and text is
// fitted to a column by characters, never by bytes. Every screen, the
// viewer's own texts and the installation check fit, pad and number their
// text here, so a column means the same everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The columns UTF-8 text takes: its characters (an invalid byte counts as
// one, as it is shown as "?").
size_t Width(std::string_view utf8);
// UTF-8 text of exactly width columns: cut after width characters, or
// padded with spaces.
std::string PadTo(std::string_view utf8, int width);

// Exactly width bytes: cut with the last byte replaced by mark, or padded
// with spaces. Empty for a width below 1.
std::string truncateCP437(std::string_view bytes, int width, char mark);
// UTF-8 text as CP437 of exactly width columns; a cut ends in ".".
std::string PadCP437(std::string_view text, int width);
// As PadCP437 for file names: a cut ends in ">".
std::string PadName(std::string_view text, int width);

// 1234567 as "1,234,567".
std::string Thousands(uint64_t n);
// "512 bytes", "12 KB", "1.5 MB", "123 MB", "2.00 GB"; the unit is chosen
// from n itself, so 10485759 is "10.0 MB" and 1073741823 "1024 MB".
std::string FormatSize(uint64_t n);
// Lines of at most width columns, broken at a space in the last two thirds
// of the line or else cut hard. LF ends a line; characters CP437 lacks come
// out as "?".
std::vector<std::string> WrapText(std::string_view text, int width);

}  // namespace base
