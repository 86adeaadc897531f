#include "preview/sauce.h"

#include "base/cp437.h"

namespace preview {

namespace {

// Data types: 1 character (file types 0 ASCII, 1 ANSI, 2 ANSImation, ...),
// 5 binary text, whose width is twice its file type.
constexpr uint8_t kCharacter = 1;
constexpr uint8_t kBinaryText = 5;

uint32_t u8(std::string_view s, size_t at) { return static_cast<unsigned char>(s[at]); }
uint16_t le16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(u8(s, at) | u8(s, at + 1) << 8);
}

std::string field(std::string_view rec, size_t at, size_t len) {
  std::string_view f = rec.substr(at, len);
  size_t end = f.find('\0');
  if (end != std::string_view::npos) f = f.substr(0, end);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  // Control bytes in a title would be drawn as glyphs or, worse, obeyed.
  std::string clean(f);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return base::cp437ToString(clean);
}

}  // namespace

int Sauce::Width() const {
  if (!found) return 0;
  if (dataType == kCharacter && fileType <= 2) return tinfo1;
  if (dataType == kBinaryText) return 2 * fileType;
  return 0;
}

Sauce ReadSauce(std::string_view file) {
  Sauce s;
  s.contentEnd = file.size();
  if (file.size() < kSauceSize) return s;
  const size_t at = file.size() - kSauceSize;
  std::string_view rec = file.substr(at);
  if (!rec.starts_with("SAUCE")) return s;
  s.found = true;
  s.title = field(rec, 7, 35);
  s.author = field(rec, 42, 20);
  s.group = field(rec, 62, 20);
  s.dataType = static_cast<uint8_t>(u8(rec, 94));
  s.fileType = static_cast<uint8_t>(u8(rec, 95));
  s.tinfo1 = le16(rec, 96);
  s.tinfo2 = le16(rec, 98);
  s.flags = static_cast<uint8_t>(u8(rec, 105));
  size_t end = at;
  const size_t comments = u8(rec, 104);
  const size_t block = 5 + comments * kSauceCommentLine;
  // A count that does not lead to "COMNT" is a damaged record; the art
  // then ends at the record alone.
  if (comments > 0 && block <= at && file.substr(at - block, 5) == "COMNT") end = at - block;
  if (end > 0 && file[end - 1] == 0x1A) --end;
  s.contentEnd = end;
  return s;
}

}  // namespace preview
