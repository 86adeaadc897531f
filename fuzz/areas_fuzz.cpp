// FILES.RA and FGROUPS.RA: the input holds FILES.RA, FGROUPS.RA and then
// the area and group numbers asked for (two little-endian words).
#include "elebbs/areas.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  fuzzing::MemFS fs;
  fs.Put("/bbs/files.ra", parts[0]);
  fs.Put("/bbs/fgroups.ra", parts[1]);
  std::string_view nums = parts[2];
  const uint16_t area = fuzzing::TakeU16(nums);
  const uint16_t group = fuzzing::TakeU16(nums);

  (void)elebbs::readFilesRA("\\bbs", area);
  elebbs::readGroup("\\bbs", group);
  bool found = false;
  elebbs::Group g = elebbs::LookupGroup("\\bbs", group, found);
  FUZZ_CHECK(found == (g.AreaNum != 0 || !g.Name.empty()));
  auto list = elebbs::ListFileAreas("\\bbs");
  FUZZ_CHECK(list.size() <= parts[0].size() / elebbs::kFilesAreaSize);
  return 0;
}
