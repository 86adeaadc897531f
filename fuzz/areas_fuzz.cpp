// FILES.RA and FGROUPS.RA: the input holds FILES.RA, FGROUPS.RA and then
// the area and group numbers asked for (two little-endian words).
#include <set>

#include "elebbs/areas.h"
#include "elebbs/install.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  fuzzing::MemFS fs;
  fs.Put("/bbs/files.ra", parts[0]);
  fs.Put("/bbs/fgroups.ra", parts[1]);
  std::string_view nums = parts[2];
  // Missing bytes read as zero: a third part of 05 00 asks for area 5 and group 0.
  const uint16_t area = fuzzing::TakeU16(nums);
  const uint16_t group = fuzzing::TakeU16(nums);

  const elebbs::Installation in = elebbs::FindInstallation("\\bbs", "", "");
  FUZZ_CHECK(!in.FilesRA.empty() && !in.FGroupsRA.empty());
  (void)elebbs::FindArea(in, area);
  bool found = false;
  elebbs::Group g = elebbs::FindGroup(in, group, found);
  // A miss must hand back a group with number 0 and no name, and a hit must have at least one of
  // the two.
  FUZZ_CHECK(found == (g.AreaNum != 0 || !g.Name.empty()));

  const auto all = elebbs::AllFileAreas(in);
  const auto list = elebbs::ListFileAreas(in);
  // The division drops an incomplete last record, which must not yield an area.
  FUZZ_CHECK(all.size() <= parts[0].size() / elebbs::kFilesAreaSize);
  FUZZ_CHECK(list.size() <= all.size());
  std::set<uint16_t> numbers;
  for (const elebbs::FilesArea& a : list) {
    FUZZ_CHECK(a.AreaNum != 0 && !a.Name.empty() && (a.Attrib & elebbs::kAreaHidden) == 0);
    // insert gives false for a number already in the set, so a repeated area stops the run.
    FUZZ_CHECK(numbers.insert(a.AreaNum).second);
  }
  return 0;
}
