// taglist.ra: whatever the file holds, loading, saving and loading again
// gives the same list, and a second save writes the same bytes.
#include "elebbs/taglist.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

namespace {

bool same(const elebbs::TagRecord& a, const elebbs::TagRecord& b) {
  return a.Name == b.Name && a.NameRaw == b.NameRaw && a.Lfn == b.Lfn && a.Password == b.Password &&
         a.Attrib == b.Attrib && a.AreaNum == b.AreaNum && a.RecordNum == b.RecordNum &&
         a.Size == b.Size && a.FileDate == b.FileDate && a.Cost == b.Cost && a.CDROM == b.CDROM &&
         a.FoundFirst == b.FoundFirst && a.XferTime == b.XferTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::MemFS fs;
  fs.Put("/node/taglist.ra", std::string_view(reinterpret_cast<const char*>(data), size));
  auto first = elebbs::LoadTagList("\\node");
  // Any bytes must load as a list, even none at all or an incomplete record.
  FUZZ_CHECK(first.has_value());
  FUZZ_CHECK(first->size() <= size / elebbs::kTagRecordSize);

  FUZZ_CHECK(elebbs::SaveTagList("\\node", *first).has_value());
  // A copy, because Get points into the file system and the next save replaces that string; a
  // reference would make the last check compare the string with itself.
  const std::string saved = *fs.Get("/node/taglist.ra");
  FUZZ_CHECK(saved.size() == first->size() * elebbs::kTagRecordSize);
  auto second = elebbs::LoadTagList("\\node");
  // Equal sizes are checked first, as the loop below indexes both lists by the first one's length.
  FUZZ_CHECK(second.has_value() && second->size() == first->size());
  for (size_t i = 0; i < first->size(); ++i) FUZZ_CHECK(same((*first)[i], (*second)[i]));

  FUZZ_CHECK(elebbs::SaveTagList("\\node", *second).has_value());
  // The comparison is with the first save, not the input, whose bytes a load and save need not
  // preserve.
  FUZZ_CHECK(*fs.Get("/node/taglist.ra") == saved);
  return 0;
}
