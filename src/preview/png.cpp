// PNG through libpng, a row at a time. Interlaced pictures are read pass
// by pass without libpng's own interlace handling (which needs the whole
// picture in memory): each pass's rows are added at the places they belong.
//
// libpng reports errors by longjmp back to the setjmp below. Nothing with a
// destructor is created between the two in this file's frames, so the jump
// skips only libpng's own C frames.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "preview/pixels.h"

namespace preview {

namespace {

// Wider or higher than this is no picture a BBS caller is shown.
constexpr uint32_t kMaxSide = 1'000'000;
// The largest chunk libpng may hold (a huge iCCP or text chunk).
constexpr size_t kMaxChunk = size_t{8} << 20;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  char why[128];
};

void readBytes(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<Input*>(png_get_io_ptr(png));
  if (in->size - in->at < n) png_error(png, "cut short");
  std::memcpy(out, in->data + in->at, n);
  in->at += n;
}

[[noreturn]] void fail(png_structp png, png_const_charp msg) {
  auto* in = static_cast<Input*>(png_get_error_ptr(png));
  std::snprintf(in->why, sizeof in->why, "%s", msg ? msg : "damaged");
  png_longjmp(png, 1);
}

void warn(png_structp, png_const_charp) {}

}  // namespace

base::Result<Pixels> DecodePng(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits) {
  Input in{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, fail, warn);
  if (!png) return base::Fail("out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return base::Fail("out of memory");
  }
  std::optional<Shrinker> out;
  std::vector<uint8_t> row;
  base::Status late;  // a failure of our own, found between rows

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // Damage after some rows: what was read is shown.
    if (out) return out->Take();
    return base::Fail(std::string(in.why));
  }
  png_set_read_fn(png, &in, readBytes);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kMaxChunk);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  if (auto s = CheckSize(w, h, limits); !s) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::unexpected(s.error());
  }
  // Every kind as 8-bit red, green, blue and alpha.
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  int ow, oh;
  FitSize(w, h, areaW, areaH, ow, oh);
  out.emplace(w, h, ow, oh);

  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const png_uint_32 cols = interlaced ? PNG_PASS_COLS(w, pass) : w;
    const png_uint_32 rows = interlaced ? PNG_PASS_ROWS(h, pass) : h;
    if (cols == 0 || rows == 0) continue;  // libpng skips empty passes too
    for (png_uint_32 i = 0; i < rows; ++i) {
      if (limits.stop && limits.stop()) {
        late = base::Fail("stopped");
        break;
      }
      png_read_row(png, row.data(), nullptr);
      // Transparent pixels over black, as the screen behind them is.
      for (size_t x = 0; x < cols; ++x) {
        uint8_t* p = row.data() + x * 4;
        if (p[3] != 255) {
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
        }
      }
      const uint64_t y = interlaced ? PNG_ROW_FROM_PASS_ROW(i, pass) : i;
      const uint64_t x0 = interlaced ? PNG_PASS_START_COL(pass) : 0;
      const uint64_t dx = interlaced ? uint64_t{1} << PNG_PASS_COL_SHIFT(pass) : 1;
      out->AddRow(y, row.data(), 4, cols, x0, dx);
    }
    if (!late) break;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!late) return std::unexpected(late.error());
  return out->Take();
}

}  // namespace preview
