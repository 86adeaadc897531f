// Values as the browser shows them: file sizes, numbers with thousands
// separators, and descriptions wrapped to a column width. Widths count CP437
// bytes, which are terminal columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// "512 bytes", "12 KB", "1.5 MB", "123 MB", "2.00 GB"; the unit is chosen
// from n itself, so 10485759 is "10.0 MB" and 1073741823 "1024 MB".
std::string FormatSize(uint64_t n);
// 1234567 as "1,234,567".
std::string FormatComma(uint32_t n);
// Lines of at most width columns, broken at a space in the last two thirds
// of the line or else cut hard. LF ends a line; characters CP437 lacks come
// out as "?".
std::vector<std::string> WrapText(std::string_view text, int width);

}  // namespace elebbs
