// The Windows door is built without libpng, libjpeg and giflib: Debian
// ships them for the build machine only. Pictures in those formats are
// then described by their header alone; BMP, read by the door itself, is
// drawn on both.
#include "preview/pixels.h"

namespace preview {

namespace {
base::Result<Pixels> notHere() { return base::Fail("pictures of this kind are not drawn here"); }
}  // namespace

base::Result<Pixels> DecodePng(std::string_view, int, int, const PictureLimits&) {
  return notHere();
}
base::Result<Pixels> DecodeJpeg(std::string_view, int, int, const PictureLimits&) {
  return notHere();
}
base::Result<Pixels> DecodeGif(std::string_view, int, int, const PictureLimits&) {
  return notHere();
}

}  // namespace preview
