// The PNG, GIF and JPEG encoders behind drawings.h. Each writes through its
// library into memory, as a painting program would to a file.
#include "support/drawings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE declared before it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "preview/halfblock.h"

namespace testsupport {

namespace {

// The pointer is the one given to png_set_write_fn, the output string.
void pngWrite(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// Nothing is held back, so there is nothing to flush. It is still passed, because libpng would
// replace a null with its own flush, which expects a FILE.
void pngFlush(png_structp) {}

// giflib takes a count other than n as a failed write.
int gifWrite(GifFileType* g, const GifByteType* data, int n) {
  static_cast<std::string*>(g->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

}  // namespace

Rgb Sixteen(int index) { return preview::TextPalette()[static_cast<size_t>(index)]; }

// Samples are 8 bits in each form. idx is repeated when it is shorter than the picture, so a
// single entry fills it with one colour, but it must not be empty. alpha counts only in the form
// with an alpha channel.
std::string Png(int w, int h, const std::vector<int>& idx, PngForm form, bool interlace,
                uint8_t alpha) {
  const int type = form == PngForm::Palette      ? PNG_COLOR_TYPE_PALETTE
                   : form == PngForm::Truecolour ? PNG_COLOR_TYPE_RGB
                                                 : PNG_COLOR_TYPE_RGB_ALPHA;
  std::string out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // libpng reports errors by jumping back to this point, and the result is then "".
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return "";
  }
  png_set_write_fn(p, &out, pngWrite, pngFlush);
  png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, type,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (int i = 0; i < 16; ++i) palette.push_back({Sixteen(i)[0], Sixteen(i)[1], Sixteen(i)[2]});
  // Must come before png_write_info, which writes the palette out.
  if (form == PngForm::Palette) png_set_PLTE(p, info, palette.data(), 16);
  png_write_info(p, info);
  const size_t bpp = form == PngForm::Palette ? 1 : form == PngForm::Truecolour ? 3 : 4;
  // Sized once, and each row is filled before its pointer is taken, so the pointers stay good
  // until the image is written.
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  std::vector<png_bytep> ptrs;
  for (int y = 0; y < h; ++y) {
    auto& r = rows[static_cast<size_t>(y)];
    for (int x = 0; x < w; ++x) {
      const int i = idx[static_cast<size_t>(y * w + x) % idx.size()];
      if (bpp == 1) {
        r.push_back(static_cast<uint8_t>(i));
      } else {
        const Rgb c = Sixteen(i);
        r.insert(r.end(), c.begin(), c.end());
        if (bpp == 4) r.push_back(alpha);
      }
    }
    ptrs.push_back(r.data());
  }
  // Given all rows at once, libpng makes the interlacing passes itself.
  png_write_image(p, ptrs.data());
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return out;
}

// Only the header changes and the pixel data stays as it was. The checksum is made anew, since a
// reader that checks it would otherwise reject the header before looking at the size. s must hold
// a whole IHDR, 33 bytes with the signature.
std::string PngClaimingSize(std::string s, uint32_t w, uint32_t h) {
  // After the signature: the IHDR's length (8), its type (12), width (16)
  // and height (20); its CRC over type and data at 29.
  for (size_t i = 0; i < 4; ++i) {
    // Highest byte first: a width of 100000 is stored as 00 01 86 A0.
    s[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    s[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  uint32_t crc = 0xFFFFFFFF;
  // The checksum covers the 4 bytes of type and 13 of data, not the length before them.
  for (size_t i = 12; i < 12 + 4 + 13; ++i) {
    crc ^= static_cast<uint8_t>(s[i]);
    // The bracket is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  for (size_t i = 0; i < 4; ++i) s[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return s;
}

// Writes two frames of the same size and place: the picture, then a fill of colour 15, so that a
// test can tell which one a reader shows. Here idx is not repeated and needs w * h entries.
std::string Gif(int w, int h, const std::vector<int>& idx, const GifFrame& frame) {
  std::string out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gifWrite, &err);
  std::vector<GifColorType> colours;
  for (int i = 0; i < 16; ++i) colours.push_back({Sixteen(i)[0], Sixteen(i)[1], Sixteen(i)[2]});
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  // Selects GIF89a, the version that has the graphics control extension used below.
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, frame.screenW > 0 ? frame.screenW : w, frame.screenH > 0 ? frame.screenH : h,
                    4, 0, map);
  // The extension applies to the next image only, so the second frame has no transparent colour.
  if (frame.transparent >= 0) {
    GraphicsControlBlock gcb{0, false, 0, frame.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  for (int n = 0; n < 2; ++n) {
    const bool interlace = frame.interlace && n == 0;
    EGifPutImageDesc(g, frame.left, frame.top, w, h, interlace, nullptr);
    // Interlaced rows go in four passes: every 8th from 0, every 8th from
    // 4, every 4th from 2, every 2nd from 1.
    std::vector<int> order;
    if (interlace) {
      for (int p : {0, 4, 2, 1}) {
        // With h = 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (int y = p; y < h; y += (p == 0 || p == 4) ? 8 : p == 2 ? 4 : 2) order.push_back(y);
      }
    } else {
      for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line;
      for (int x = 0; x < w; ++x) {
        line.push_back(
            static_cast<GifPixelType>(n == 0 ? idx[static_cast<size_t>(y * w + x)] : 15));
      }
      // giflib writes lines in the order they are given, which is why the interlaced order is
      // worked out above.
      EGifPutLine(g, line.data(), w);
    }
  }
  EGifCloseFile(g, &err);
  // The screen descriptor took its own copy of the map, so closing the file does not free this
  // one.
  GifFreeMapObject(map);
  return out;
}

std::string Jpeg(int w, int h, const std::vector<Rgb>& px) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // With a null buffer the library allocates one and enlarges it as needed; buf and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    // The default halves the colour resolution both ways, which would blend the colours of
    // neighbouring pixels.
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Rgb& p = px[static_cast<size_t>(c.next_scanline) * static_cast<size_t>(w) +
                        static_cast<size_t>(x)];
      std::copy(p.begin(), p.end(), row.begin() + x * 3);
    }
    JSAMPROW r[1] = {row.data()};
    jpeg_write_scanlines(&c, r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  // Destroying the compressor leaves the memory buffer to its user, and the bytes have been copied
  // out by now.
  std::free(buf);
  return out;
}

}  // namespace testsupport
