// Field codecs for the BBS's packed records: length-prefixed CP437 text,
// zero-terminated descriptions, fixed-width screen cells and little-endian
// integers at any offset. Records and byte buffers are std::string /
// std::string_view; none of these fail, bad or short input has a defined
// result.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// A text field of 1 + capacity bytes: length byte, then CP437 text.
std::string pascalString(std::string_view field);
// pascalString into out, reusing its storage.
void assignPascal(std::string& out, std::string_view field);
// Rewrites the whole field: length, text cut to capacity, zero fill.
void putPascal(char* field, size_t fieldLen, std::string_view text);
inline void putPascal(std::string& record, size_t off, size_t fieldLen, std::string_view text) {
  putPascal(record.data() + off, fieldLen, text);
}

// Zero-terminated CP437 text as UTF-8; CR LF line ends come out as LF.
std::string readCString(std::string_view buffer);
// readCString into out, reusing its storage.
void assignCString(std::string& out, std::string_view buffer);

// What one pass over zero-terminated stored text finds, for readers that
// look at many descriptions and names: the text (the bytes before the
// first zero byte, or all of them), whether every byte of it is ASCII,
// and whether it holds a CR.
struct StoredText {
  std::string_view text;
  bool ascii = true;
  bool cr = false;
};
StoredText scanStored(std::string_view buffer);

inline uint16_t u16(std::string_view rec, size_t off) {
  return static_cast<uint16_t>(static_cast<unsigned char>(rec[off]) |
                               static_cast<unsigned char>(rec[off + 1]) << 8);
}
inline uint32_t u32(std::string_view rec, size_t off) {
  return static_cast<uint32_t>(static_cast<unsigned char>(rec[off])) |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 3])) << 24;
}
inline int32_t i32(std::string_view rec, size_t off) { return static_cast<int32_t>(u32(rec, off)); }
inline void putU16(std::string& rec, size_t off, uint16_t v) {
  rec[off] = static_cast<char>(v & 0xFF);
  rec[off + 1] = static_cast<char>(v >> 8);
}
inline void putU32(std::string& rec, size_t off, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    rec[off + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace elebbs
