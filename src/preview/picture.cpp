// Pictures: the kind, width by height and colours, read from the header
// only. Nothing is decoded, so a declared size of billions of pixels costs
// nothing but its digits.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/display.h"
#include "preview/preview.h"

namespace preview {

namespace {

uint32_t u8(std::string_view s, size_t at) { return static_cast<unsigned char>(s[at]); }
uint32_t le16(std::string_view s, size_t at) { return u8(s, at) | u8(s, at + 1) << 8; }
uint32_t le32(std::string_view s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }
uint32_t be16(std::string_view s, size_t at) { return u8(s, at) << 8 | u8(s, at + 1); }
uint32_t be32(std::string_view s, size_t at) { return be16(s, at) << 16 | be16(s, at + 2); }

std::string colours(uint64_t n) {
  if (n == uint64_t{1} << 24) return "16.7 million colours";
  if (n > uint64_t{1} << 24) return "more than 16.7 million colours";
  return base::Thousands(n) + (n == 1 ? " colour" : " colours");
}

std::string picture(std::string_view kind, uint64_t w, uint64_t h, std::string_view colourText) {
  std::string s = std::string(kind) + " picture, " + base::Thousands(w) + " x " + base::Thousands(h) + " pixels";
  if (!colourText.empty()) s += ", " + std::string(colourText);
  return s + "\n";
}

std::string damaged(std::string_view kind, std::string_view why) {
  return std::string(kind) + " picture, its header damaged: " + std::string(why) + "\n";
}

// GIF: "GIF87a" or "GIF89a", then the logical screen: width, height (16
// bits each, little-endian) and a byte whose top bit says a global colour
// table follows, its low three bits its size.
std::string gif(std::string_view s) {
  if (s.size() < 13) return damaged("GIF", "cut short");
  uint32_t packed = u8(s, 10);
  std::string c = packed & 0x80 ? colours(uint64_t{1} << ((packed & 7) + 1)) : "";
  return picture("GIF", le16(s, 6), le16(s, 8), c);
}

// PNG: the signature, then the IHDR chunk: width and height (31 bits,
// big-endian), bit depth and colour type.
std::string png(std::string_view s) {
  if (s.size() < 33) return damaged("PNG", "cut short");
  if (be32(s, 8) != 13 || s.substr(12, 4) != "IHDR") return damaged("PNG", "no IHDR first");
  uint32_t w = be32(s, 16), h = be32(s, 20), depth = u8(s, 24), type = u8(s, 25);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
    return damaged("PNG", "width or height out of range");
  }
  if (depth == 0 || depth > 16) return damaged("PNG", "bit depth " + std::to_string(depth));
  std::string c;
  switch (type) {
    case 0:  // grey
      c = base::Thousands(uint64_t{1} << depth) + " greys";
      break;
    case 4:  // grey and alpha
      c = base::Thousands(uint64_t{1} << depth) + " greys with transparency";
      break;
    case 2:  // red, green, blue
      c = colours(uint64_t{1} << std::min<uint32_t>(3 * depth, 25));
      break;
    case 6:  // and alpha
      c = colours(uint64_t{1} << std::min<uint32_t>(3 * depth, 25)) + " with transparency";
      break;
    case 3:  // a palette of up to 2^depth entries
      c = "up to " + colours(uint64_t{1} << std::min<uint32_t>(depth, 8));
      break;
    default:
      return damaged("PNG", "colour type " + std::to_string(type));
  }
  return picture("PNG", w, h, c);
}

// JPEG: markers from SOI on; the first start-of-frame segment (C0-CF but
// for C4, C8 and CC, which are tables) holds precision, height, width and
// the number of components.
std::string jpeg(std::string_view s) {
  size_t i = 2;
  while (i + 4 <= s.size()) {
    if (u8(s, i) != 0xFF) return damaged("JPEG", "no marker where one belongs");
    uint32_t m = u8(s, i + 1);
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) break;  // end of image, start of scan
    uint32_t len = be16(s, i + 2);
    if (len < 2) return damaged("JPEG", "a segment of length " + std::to_string(len));
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (len < 8 || i + 10 > s.size()) return damaged("JPEG", "frame header cut short");
      uint32_t precision = u8(s, i + 4), h = be16(s, i + 5), w = be16(s, i + 7),
               comps = u8(s, i + 9);
      std::string c;
      if (comps == 1) {
        c = base::Thousands(uint64_t{1} << std::min<uint32_t>(precision, 16)) + " greys";
      } else if (comps == 3) {
        c = colours(uint64_t{1} << std::min<uint32_t>(3 * precision, 25));
      } else {
        c = std::to_string(comps) + " colour components";
      }
      return picture("JPEG", w, h, c);
    }
    i += 2 + len;
  }
  return damaged("JPEG", "no frame header in its first " + base::Thousands(s.size()) + " bytes");
}

// BMP: "BM", the file header (14 bytes), then the bitmap header whose size
// tells its kind: 12 bytes for OS/2's (16-bit width and height), 40 and up
// for Windows' (32-bit, height negative for top-down rows).
std::string bmp(std::string_view s) {
  if (s.size() < 26) return damaged("BMP", "cut short");
  uint32_t hdr = le32(s, 14);
  uint64_t w, h;
  uint32_t bpp, used = 0;
  if (hdr == 12) {
    w = le16(s, 18);
    h = le16(s, 20);
    bpp = le16(s, 24);
  } else if (hdr >= 40) {
    if (s.size() < 50) return damaged("BMP", "cut short");
    auto sw = static_cast<int32_t>(le32(s, 18)), sh = static_cast<int32_t>(le32(s, 22));
    w = sw < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(sw)) : static_cast<uint64_t>(sw);
    h = sh < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(sh)) : static_cast<uint64_t>(sh);
    bpp = le16(s, 28);
    used = le32(s, 46);
  } else {
    return damaged("BMP", "a bitmap header of " + std::to_string(hdr) + " bytes");
  }
  std::string c;
  if (bpp == 0 || bpp > 32) return damaged("BMP", std::to_string(bpp) + " bits per pixel");
  if (bpp <= 8) {
    uint64_t most = uint64_t{1} << bpp;
    c = colours(used != 0 && used < most ? used : most);
  } else {
    c = colours(uint64_t{1} << std::min<uint32_t>(bpp, 24));
  }
  return picture("BMP", w, h, c);
}

}  // namespace

std::string DescribePicture(std::string_view head) {
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return gif(head);
  if (head.starts_with("\x89PNG\r\n\x1a\n")) return png(head);
  if (head.starts_with("\xFF\xD8\xFF")) return jpeg(head);
  if (head.starts_with("BM") && head.size() >= 18) {
    // "BM" starts many a text file too; a bitmap header of a known size
    // makes it a picture.
    uint32_t hdr = le32(head, 14);
    if (hdr == 12 || hdr == 40 || hdr == 52 || hdr == 56 || hdr == 64 || hdr == 108 || hdr == 124) {
      return bmp(head);
    }
  }
  return "";
}

}  // namespace preview
