// Text from the BBS's files (names, descriptions, area and group names)
// comes from uploaders and years of other programs. Before it is placed in
// the frame it must not be able to carry terminal control: an escape
// sequence in a description would recolour, move or clear every caller's
// screen.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// Removes ANSI escape sequences (ESC "[" parameters final-byte) and turns
// every other control byte (0x00-0x1F, 0x7F) into a space; line feeds stay
// when keepLF is set.
std::string cleanText(std::string_view text, bool keepLF);

}  // namespace ui
