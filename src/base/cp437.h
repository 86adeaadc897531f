// Code page 437, the IBM PC character set that the BBS's records and the
// caller's terminal use. Inside the door all text is UTF-8; these convert at
// the two boundaries. Bytes below 0x80 stand for the code point of the same
// value (control characters included, not CP437's glyphs for them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The Unicode code point that CP437 byte 0x80 + i stands for.
char32_t CP437High(int i);
// One UTF-8 character per byte.
std::string cp437ToString(std::string_view bytes);
// As cp437ToString, appended to out: readers decoding many records into
// the same strings keep their storage instead of allocating anew.
void appendCP437(std::string& out, std::string_view bytes);
// The number of UTF-8 bytes appendCP437 makes of bytes.
size_t utf8LenOfCP437(std::string_view bytes);
// One byte per character; characters CP437 lacks and bytes that are not
// valid UTF-8 (one per bad byte) become "?".
std::string stringToCP437(std::string_view text);

// The number of bytes stringToCP437 makes of text: its characters, with
// each invalid byte counted as one.
size_t cp437Len(std::string_view text);

// UTF-8 helpers shared with the rest of the door.
// Decodes the character at text[i], advancing i; an invalid byte gives
// U+FFFD and advances by one.
char32_t DecodeUTF8(std::string_view text, size_t& i);
void AppendUTF8(std::string& out, char32_t c);

}  // namespace base
