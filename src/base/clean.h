// Text from the BBS's files (names, descriptions, area and group names)
// comes from uploaders and years of other programs, and a viewer's output
// holds whatever the viewed file held. Before it is placed in the frame it
// must not be able to carry terminal control: an escape sequence in a
// description, or in an uploaded ANSI or binary file shown by the pager,
// would recolour, move, retitle or clear the caller's screen.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Removes escape sequences (CSI "ESC [" ... final byte; the string
// sequences OSC, DCS, SOS, PM and APC up to their terminator; ESC with one
// final byte, as in "ESC c") and turns every other control byte
// (0x00-0x1F, 0x7F) into a space; line feeds stay when keepLF is set.
std::string cleanText(std::string_view text, bool keepLF);

// Whether a viewer's whole output reads as UTF-8: every byte from 0x80 up
// is part of a valid UTF-8 sequence.
bool readsAsUTF8(std::string_view output);

// A line of a viewer's output as the pager shows it, as UTF-8: its bytes
// read as UTF-8 when utf8 is set (the whole output reads so), else each as
// a CP437 character. One choice for the whole output, since a CP437 pair
// such as the box corner "\xCD\xBB" happens to be a UTF-8 character too.
// Then it is cleaned as cleanText does, except that a tab moves to the next
// multiple of 8 columns; C1 control characters become spaces too.
std::string cleanOutputLine(std::string_view bytes, bool utf8);

}  // namespace base
