// SAUCE, the record art-scene tools append to a file: a Ctrl-Z, an
// optional block of comment lines ("COMNT" and 64 bytes a line), then 128
// bytes starting "SAUCE00" that name the work's title, author and group
// and, for character art, the width it was drawn at and whether its
// blinking attribute means bright backgrounds (iCE colours). The viewer
// shows these on the title row, never as part of the art.
//
// The record, at offsets from its start (little-endian numbers, text in
// CP437 padded with spaces or NULs):
//   0 "SAUCE" 5, 5 version "00" 2, 7 title 35, 42 author 20, 62 group 20,
//   82 date CCYYMMDD 8, 90 file size u32, 94 data type u8, 95 file type u8,
//   96 TInfo1 u16 (character width), 98 TInfo2 u16 (lines), 100 TInfo3,
//   102 TInfo4, 104 comment lines u8, 105 TFlags u8 (bit 0: iCE colours),
//   106 TInfoS 22 (font name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace preview {

inline constexpr size_t kSauceSize = 128;
inline constexpr size_t kSauceCommentLine = 64;

struct Sauce {
  bool found = false;
  std::string title, author, group;  // UTF-8, trimmed
  uint8_t dataType = 0, fileType = 0;
  uint16_t tinfo1 = 0, tinfo2 = 0;
  uint8_t flags = 0;
  // Where the file's own bytes end: before the comment block and the
  // record (and the Ctrl-Z in front of them, when there is one). The whole
  // size when there is no record.
  size_t contentEnd = 0;

  // Width in character cells the art was drawn at; 0 when the record does
  // not say (or is no character art's).
  int Width() const;
  bool IceColours() const { return found && (flags & 1) != 0; }
};

Sauce ReadSauce(std::string_view file);

}  // namespace preview
