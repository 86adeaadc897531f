// BMP, read here: no Debian library reads it alone, and the format is
// small. The file header (14 bytes: "BM", size, reserved, the offset of the
// pixels at 10), then a bitmap header whose size says its kind: OS/2's of
// 12 bytes (16-bit width and height, palette entries of 3 bytes) or
// Windows' of 40 bytes and up (32-bit width, height negative for rows top
// down, bits per pixel at 28, compression at 30, colours used at 46,
// palette entries of 4 bytes, blue first). Rows are padded to 4 bytes and
// stored bottom up. Uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel, with
// bit-field masks for 16 and 32, and RLE8/RLE4 are drawn.
#include <algorithm>
#include <array>
#include <bit>

#include "preview/pixels.h"

namespace preview {

namespace {

uint32_t u8(std::string_view s, size_t at) { return static_cast<unsigned char>(s[at]); }
uint32_t le16(std::string_view s, size_t at) { return u8(s, at) | u8(s, at + 1) << 8; }
uint32_t le32(std::string_view s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

constexpr uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3;

struct Mask {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Mask(uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = (m >> shift);
  }
  uint8_t Of(uint32_t v) const {
    if (max == 0) return 0;
    return static_cast<uint8_t>(static_cast<uint64_t>((v & mask) >> shift) * 255 / max);
  }
};

struct Bmp {
  std::string_view s;
  uint64_t w = 0, h = 0;
  bool topDown = false;
  uint32_t bpp = 0, compression = kRGB;
  size_t pixels = 0;  // offset of the pixel data
  std::array<std::array<uint8_t, 3>, 256> palette{};
  Mask r, g, b;
};

base::Result<Bmp> header(std::string_view s) {
  Bmp m;
  m.s = s;
  if (s.size() < 26) return base::Fail("cut short");
  const uint32_t hdr = le32(s, 14);
  size_t entry = 4, colours = 0;
  if (hdr == 12) {
    m.w = le16(s, 18);
    m.h = le16(s, 20);
    m.bpp = le16(s, 24);
    entry = 3;
  } else if (hdr >= 40 && hdr <= 124) {
    if (s.size() < 54) return base::Fail("cut short");
    auto sw = static_cast<int32_t>(le32(s, 18)), sh = static_cast<int32_t>(le32(s, 22));
    if (sw <= 0 || sh == 0 || sh == INT32_MIN) return base::Fail("width or height out of range");
    m.w = static_cast<uint64_t>(sw);
    m.topDown = sh < 0;
    m.h = m.topDown ? static_cast<uint64_t>(-static_cast<int64_t>(sh)) : static_cast<uint64_t>(sh);
    m.bpp = le16(s, 28);
    m.compression = le32(s, 30);
    colours = le32(s, 46);
  } else {
    return base::Fail("a bitmap header of " + std::to_string(hdr) + " bytes");
  }
  m.pixels = le32(s, 10);
  size_t at = 14 + hdr;
  if (m.compression == kBitFields) {
    // Masks follow a 40-byte header; larger headers hold them at 40.
    size_t masks = hdr == 40 ? at : 14 + 40;
    if (s.size() < masks + 12) return base::Fail("cut short");
    m.r = Mask(le32(s, masks));
    m.g = Mask(le32(s, masks + 4));
    m.b = Mask(le32(s, masks + 8));
    if (hdr == 40) at += 12;
  } else if (m.bpp == 16) {
    m.r = Mask(0x7C00);
    m.g = Mask(0x03E0);
    m.b = Mask(0x001F);
  } else if (m.bpp == 32) {
    m.r = Mask(0xFF0000);
    m.g = Mask(0xFF00);
    m.b = Mask(0xFF);
  }
  if (m.bpp <= 8) {
    const size_t most = size_t{1} << std::min<uint32_t>(m.bpp, 8);
    if (colours == 0 || colours > most) colours = most;
    for (size_t i = 0; i < colours && at + entry * i + 3 <= s.size(); ++i) {
      const size_t e = at + entry * i;
      m.palette[i] = {static_cast<uint8_t>(u8(s, e + 2)), static_cast<uint8_t>(u8(s, e + 1)),
                      static_cast<uint8_t>(u8(s, e))};
    }
  }
  const bool known =
      (m.compression == kRGB &&
       (m.bpp == 1 || m.bpp == 4 || m.bpp == 8 || m.bpp == 16 || m.bpp == 24 || m.bpp == 32)) ||
      (m.compression == kBitFields && (m.bpp == 16 || m.bpp == 32)) ||
      (m.compression == kRLE8 && m.bpp == 8) || (m.compression == kRLE4 && m.bpp == 4);
  if (!known) {
    return base::Fail(std::to_string(m.bpp) + " bits per pixel with compression " +
                      std::to_string(m.compression));
  }
  if (m.compression != kRGB && m.compression != kBitFields && m.topDown) {
    return base::Fail("compressed rows top down");
  }
  return m;
}

uint64_t rowOf(const Bmp& m, uint64_t stored) { return m.topDown ? stored : m.h - 1 - stored; }

base::Status stopped(const PictureLimits& limits) {
  if (limits.stop && limits.stop()) return base::Fail("stopped");
  return {};
}

base::Status uncompressed(const Bmp& m, Shrinker& out, const PictureLimits& limits) {
  const uint64_t stride = (m.w * m.bpp + 31) / 32 * 4;
  std::vector<uint8_t> rgb(static_cast<size_t>(m.w) * 3);
  for (uint64_t i = 0; i < m.h; ++i) {
    if (auto s = stopped(limits); !s) return s;
    const uint64_t at = m.pixels + i * stride;
    if (at + stride > m.s.size()) break;  // cut short: the rest stays black
    const auto* row = reinterpret_cast<const uint8_t*>(m.s.data() + static_cast<size_t>(at));
    for (size_t x = 0; x < static_cast<size_t>(m.w); ++x) {
      uint8_t* px = rgb.data() + x * 3;
      if (m.bpp <= 8) {
        const size_t bit = x * m.bpp;
        const uint32_t v = (row[bit / 8] >> (8 - m.bpp - bit % 8)) & ((1u << m.bpp) - 1);
        std::copy_n(m.palette[v].begin(), 3, px);
      } else if (m.bpp == 24) {
        px[0] = row[x * 3 + 2];
        px[1] = row[x * 3 + 1];
        px[2] = row[x * 3];
      } else {
        uint32_t v = m.bpp == 16 ? row[x * 2] | row[x * 2 + 1] << 8
                                 : row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                                       static_cast<uint32_t>(row[x * 4 + 3]) << 24;
        px[0] = m.r.Of(v);
        px[1] = m.g.Of(v);
        px[2] = m.b.Of(v);
      }
    }
    out.AddRow(rowOf(m, i), rgb.data(), 3, m.w);
  }
  return {};
}

// RLE8 and RLE4: pairs of (count, index) runs, and escapes after a zero
// count: 0 end of line, 1 end of picture, 2 a jump (dx, dy), n >= 3 that
// many literal indices padded to a 16-bit boundary.
base::Status runLength(const Bmp& m, Shrinker& out, const PictureLimits& limits) {
  std::vector<uint8_t> rgb(static_cast<size_t>(m.w) * 3, 0);
  uint64_t x = 0, y = 0;
  const bool four = m.compression == kRLE4;
  auto flush = [&] {
    out.AddRow(rowOf(m, y), rgb.data(), 3, m.w);
    std::fill(rgb.begin(), rgb.end(), uint8_t{0});
  };
  auto put = [&](uint32_t index) {
    if (x < m.w) {
      std::copy_n(m.palette[index & 0xFF].begin(), 3, rgb.data() + static_cast<size_t>(x) * 3);
    }
    ++x;
  };
  size_t i = m.pixels;
  while (i + 2 <= m.s.size() && y < m.h) {
    const uint32_t n = u8(m.s, i), v = u8(m.s, i + 1);
    i += 2;
    if (n > 0) {
      for (uint32_t k = 0; k < n && x < m.w; ++k) put(four ? (k % 2 ? v & 15 : v >> 4) : v);
      continue;
    }
    if (v == 0 || v == 2) {
      uint64_t dy = 1, dx = 0;
      if (v == 2) {
        if (i + 2 > m.s.size()) break;
        dx = u8(m.s, i);
        dy = u8(m.s, i + 1);
        i += 2;
      }
      for (uint64_t k = 0; k < dy && y < m.h; ++k) {
        if (auto s = stopped(limits); !s) return s;
        flush();
        ++y;
      }
      x = v == 0 ? 0 : x + dx;
      continue;
    }
    if (v == 1) break;
    const size_t bytes = four ? (v + 1) / 2 : v;
    if (i + bytes > m.s.size()) break;
    for (uint32_t k = 0; k < v && x < m.w; ++k) {
      const uint32_t b = u8(m.s, i + (four ? k / 2 : k));
      put(four ? (k % 2 ? b & 15 : b >> 4) : b);
    }
    i += bytes + (bytes & 1);
  }
  if (y < m.h) flush();
  return {};
}

}  // namespace

base::Result<Pixels> DecodeBmp(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits) {
  auto m = header(bytes);
  if (!m) return std::unexpected(m.error());
  if (auto s = CheckSize(m->w, m->h, limits); !s) return std::unexpected(s.error());
  if (m->pixels >= bytes.size()) return base::Fail("no pixel data");
  int ow, oh;
  FitSize(m->w, m->h, areaW, areaH, ow, oh);
  Shrinker out(m->w, m->h, ow, oh);
  base::Status s = m->compression == kRLE8 || m->compression == kRLE4
                       ? runLength(*m, out, limits)
                       : uncompressed(*m, out, limits);
  if (!s) return std::unexpected(s.error());
  return out.Take();
}

}  // namespace preview
