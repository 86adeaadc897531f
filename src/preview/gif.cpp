// GIF through giflib, record by record up to the first frame, which is read
// a line at a time (never DGifSlurp, which would hold every frame). The
// frame sits at its place on the logical screen; what it leaves uncovered,
// and its transparent pixels, stay black.
#include <gif_lib.h>

#include <cstring>

#include "preview/pixels.h"

namespace preview {

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int readBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<Input*>(gif->UserData);
  const size_t k = std::min(static_cast<size_t>(std::max(n, 0)), in->size - in->at);
  std::memcpy(out, in->data + in->at, k);
  in->at += k;
  return static_cast<int>(k);
}

std::string why(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "damaged";
}

struct Closer {
  GifFileType* gif;
  ~Closer() {
    int e;
    if (gif) DGifCloseFile(gif, &e);
  }
};

}  // namespace

base::Result<Pixels> DecodeGif(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits) {
  Input in{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&in, readBytes, &code);
  if (!gif) return base::Fail(why(code));
  Closer closer{gif};
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return base::Fail(why(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return base::Fail("no picture in it");
    if (type == EXTENSION_RECORD_TYPE) {
      int ext = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &ext, &block) == GIF_ERROR) return base::Fail(why(gif->Error));
      if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
          transparent = gcb.TransparentColor;
        }
      }
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return base::Fail(why(gif->Error));
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return base::Fail(why(gif->Error));
    break;
  }
  const GifImageDesc& f = gif->Image;
  const ColorMapObject* map = f.ColorMap ? f.ColorMap : gif->SColorMap;
  if (!map || f.Width <= 0 || f.Height <= 0) return base::Fail("no colours or no pixels");
  // The screen the frame is placed on; a frame reaching past it widens it.
  const uint64_t sw = std::max<uint64_t>(gif->SWidth, static_cast<uint64_t>(f.Left + f.Width));
  const uint64_t sh = std::max<uint64_t>(gif->SHeight, static_cast<uint64_t>(f.Top + f.Height));
  if (auto s = CheckSize(sw, sh, limits); !s) return std::unexpected(s.error());
  int ow, oh;
  FitSize(sw, sh, areaW, areaH, ow, oh);
  Shrinker out(sw, sh, ow, oh);
  const auto w = static_cast<size_t>(f.Width);
  std::vector<GifPixelType> line(w);
  std::vector<uint8_t> rgb(w * 3);
  // Interlaced frames come in four passes: every 8th row from 0, every 8th
  // from 4, every 4th from 2, every 2nd from 1.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(f.Height));
  if (f.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p) {
      for (int r = kStart[p]; r < f.Height; r += kStep[p]) order.push_back(r);
    }
  } else {
    for (int r = 0; r < f.Height; ++r) order.push_back(r);
  }
  for (int row : order) {
    if (limits.stop && limits.stop()) return base::Fail("stopped");
    // Damage part way: the rows read so far are shown.
    if (DGifGetLine(gif, line.data(), f.Width) == GIF_ERROR) break;
    // Transparent pixels are left out: runs of the others are added.
    size_t x = 0;
    while (x < w) {
      while (x < w && line[x] == transparent) ++x;
      size_t run = 0;
      while (x + run < w && line[x + run] != transparent) {
        const GifPixelType v = line[x + run];
        const GifColorType c = v < map->ColorCount ? map->Colors[v] : GifColorType{0, 0, 0};
        rgb[run * 3] = c.Red;
        rgb[run * 3 + 1] = c.Green;
        rgb[run * 3 + 2] = c.Blue;
        ++run;
      }
      out.AddRow(static_cast<uint64_t>(f.Top + row), rgb.data(), 3, run,
                 static_cast<uint64_t>(f.Left) + x);
      x += run;
    }
  }
  return out.Take();
}

}  // namespace preview
