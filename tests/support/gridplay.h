// Plays ANSI text onto a grid, for tests that write a frame as the bytes a
// terminal would get rather than cell by cell: CUP and relative moves, CR,
// LF, SGR, erase screen (2J) and erase line (K), text. Other sequences are
// skipped. Text that would go past the last column is dropped.
#pragma once

#include <string_view>

#include "ui/painter.h"

namespace testsupport {

void PlayANSI(ui::Grid& g, std::string_view bytes);

}  // namespace testsupport
