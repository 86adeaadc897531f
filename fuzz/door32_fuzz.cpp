// door32.sys as the BBS (or a broken one) left it: any bytes must parse to a
// drop or an error, a drop must be local exactly when its comm type says
// so, and the link must follow the comm type and the handle.
#include "door32/door32.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::MemFS fs;
  fs.Put("/node/door32.sys", std::string_view(reinterpret_cast<const char*>(data), size));
  auto d = door32::Parse("\\node\\door32.sys");
  if (!d) return 0;
  FUZZ_CHECK(d->Local == (d->CommType == 0));
  door32::Link link = door32::LinkOf(*d);
  FUZZ_CHECK(link == (d->Local         ? door32::Link::Console
                      : d->Handle == 0 ? door32::Link::Stdio
                                       : door32::Link::Socket));
  // Names are CP437 in the file and UTF-8 in the drop: a byte becomes at
  // most three.
  for (const std::string* s : {&d->BBSID, &d->RealName, &d->HandleName})
    FUZZ_CHECK(s->size() <= 3 * size);
  return 0;
}
