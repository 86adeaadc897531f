// JPEG through libjpeg-turbo, decoded at 1/2, 1/4 or 1/8 of its size
// wherever that still covers the pixels shown: the inverse DCT then makes
// the small picture itself, at a fraction of the work.
//
// libjpeg reports errors through error_exit, which must not return: it
// longjmps back to the setjmp below, over libjpeg's C frames only.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <csetjmp>
#include <optional>

#include "preview/pixels.h"

namespace preview {

namespace {

// libjpeg's own bound on the memory it takes: a progressive picture keeps
// all its coefficients, whatever the scale.
constexpr long kMaxMemory = 128L << 20;
// A progressive picture of many scans costs time per scan; real ones have
// a dozen or so.
constexpr int kMaxScans = 256;

struct Errors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char why[JMSG_LENGTH_MAX];
  const PictureLimits* limits;
};

[[noreturn]] void exitOnError(j_common_ptr c) {
  auto* e = reinterpret_cast<Errors*>(c->err);
  (*c->err->format_message)(c, e->why);
  std::longjmp(e->jump, 1);
}

void quiet(j_common_ptr, int) {}

void progress(j_common_ptr c) {
  auto* e = reinterpret_cast<Errors*>(c->err);
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) {
    std::snprintf(e->why, sizeof e->why, "more than %d scans", kMaxScans);
    std::longjmp(e->jump, 1);
  }
  if (e->limits->stop && e->limits->stop()) {
    std::snprintf(e->why, sizeof e->why, "stopped");
    std::longjmp(e->jump, 1);
  }
}

}  // namespace

base::Result<Pixels> DecodeJpeg(std::string_view bytes, int areaW, int areaH,
                                const PictureLimits& limits) {
  jpeg_decompress_struct d{};
  Errors err{};
  err.limits = &limits;
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = exitOnError;
  err.mgr.emit_message = quiet;
  jpeg_progress_mgr prog{};
  prog.progress_monitor = progress;
  std::optional<Shrinker> out;
  std::vector<uint8_t> row;
  // Read after the longjmp, so kept in memory.
  volatile bool rowsRead = false;

  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    if (rowsRead && out) return out->Take();
    return base::Fail(std::string(err.why));
  }
  jpeg_create_decompress(&d);
  d.mem->max_memory_to_use = kMaxMemory;
  d.progress = &prog;
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  if (auto s = CheckSize(d.image_width, d.image_height, limits); !s) {
    jpeg_destroy_decompress(&d);
    return std::unexpected(s.error());
  }
  int ow, oh;
  FitSize(d.image_width, d.image_height, areaW, areaH, ow, oh);
  // The coarsest scale that still gives at least the pixels shown.
  d.scale_num = 1;
  d.scale_denom = 1;
  for (unsigned denom : {8u, 4u, 2u}) {
    if ((d.image_width + denom - 1) / denom >= static_cast<unsigned>(ow) &&
        (d.image_height + denom - 1) / denom >= static_cast<unsigned>(oh)) {
      d.scale_denom = denom;
      break;
    }
  }
  const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  d.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d);
  const size_t comps = static_cast<size_t>(d.output_components);
  row.resize(static_cast<size_t>(d.output_width) * comps);
  out.emplace(d.output_width, d.output_height, ow, oh);
  while (d.output_scanline < d.output_height) {
    if (limits.stop && limits.stop()) {
      jpeg_destroy_decompress(&d);
      return base::Fail("stopped");
    }
    const JDIMENSION y = d.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&d, rows, 1) != 1) break;
    rowsRead = true;
    if (cmyk) {
      // Adobe's CMYK JPEGs store the inks inverted: the value is the light.
      for (size_t x = 0; x < d.output_width; ++x) {
        uint8_t* p = row.data() + x * 4;
        const unsigned k = p[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * k / 255);
      }
    }
    out->AddRow(y, row.data(), comps, d.output_width);
  }
  jpeg_destroy_decompress(&d);
  return out->Take();
}

}  // namespace preview
