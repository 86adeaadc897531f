// The JPEG decoder over any bytes, then the half blocks of what it gave
// (support/pictures.h says what is checked).
#include "support/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::CheckDecoder(preview::DecodeJpeg, data, size);
  return 0;
}
