// A file database, header and text together. The input holds the header
// file, the text file, the names in the area's directory (one per line) and
// a control word: the area number, with bit 15 choosing the flat layout,
// then the word a keyword search and a wildcard search look for. A search
// of the area finds exactly the entries of the area its test accepts, and
// the day and wildcard prefilters leave that result as it is.
#include "elebbs/access.h"
#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "elebbs/search.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

namespace {

void alike(const elebbs::FileList& a, const elebbs::FileList& b) {
  FUZZ_CHECK(a.size() == b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    FUZZ_CHECK(a[i].Hdr.RecordNum == b[i].Hdr.RecordNum);
    FUZZ_CHECK(a[i].ShortName() == b[i].ShortName());
    FUZZ_CHECK(a[i].DisplayName() == b[i].DisplayName());
    FUZZ_CHECK(a.FullPath(a[i]) == b.FullPath(b[i]));
    FUZZ_CHECK(a[i].Description() == b[i].Description());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  std::string_view ctl = parts[3];
  const uint16_t word = fuzzing::TakeU16(ctl);
  const bool flat = (word & 0x8000) != 0;
  const uint16_t area = static_cast<uint16_t>(word & 0x7fff);

  fuzzing::MemFS fs;
  const std::string n = std::to_string(area);
  if (flat) {
    fs.Put("/bbs/filebase/fdb" + n + ".hdr", parts[0]);
    fs.Put("/bbs/filebase/fdb" + n + ".txt", parts[1]);
  } else {
    fs.Put("/bbs/filebase/hdr/fdb" + n + ".hdr", parts[0]);
    fs.Put("/bbs/filebase/txt/fdb" + n + ".txt", parts[1]);
  }
  size_t start = 0;
  std::string_view names = parts[2];
  while (start < names.size()) {
    size_t end = names.find('\n', start);
    if (end == std::string_view::npos) end = names.size();
    std::string_view name = names.substr(start, end - start);
    // The size of each file is its name's length, so size matches happen.
    if (!name.empty() && name.find('/') == std::string_view::npos)
      fs.Put("/files/a/" + std::string(name), std::string(name.size(), 'x'));
    start = end + 1;
  }

  // The flat layout is found by the fallbacks only: the configured file
  // base lies elsewhere.
  elebbs::Installation in;
  in.Sys.path = "\\bbs";
  in.Sys.found = true;
  in.FileBase = flat ? "\\elsewhere\\" : "\\bbs\\filebase\\";
  elebbs::LoadedArea here;
  here.Area.AreaNum = area;
  here.Area.Name = "Fuzz";
  here.Area.FilePath = "/files/a";
  auto entries = elebbs::ReadEntries(in, here.Area);
  if (!entries) return 0;
  const size_t records = parts[0].size() / elebbs::kFilesHdrSize;
  FUZZ_CHECK(entries->size() <= records);
  const std::string key(ctl);
  const elebbs::MatchTest keyword = elebbs::KeywordTest(key);
  uint16_t last = 0;
  for (const elebbs::FileEntry& e : *entries) {
    FUZZ_CHECK(e.Hdr.RecordNum > last || records > 0xffff);
    last = e.Hdr.RecordNum;
    FUZZ_CHECK(!e.ShortName().empty() && !e.Hdr.Deleted() && !e.Hdr.Unlisted());
    FUZZ_CHECK(entries->FullPath(e) == "\\files\\a\\" + e.DisplayName());
    FUZZ_CHECK(entries->AreaName(e) == "Fuzz");
    FUZZ_CHECK(keyword(e) == elebbs::MatchKeyword(e, key));
  }
  // A search stops at kMaxListing entries; the area's own list does not.
  if (entries->size() > elebbs::kMaxListing) return 0;

  // A search of the area finds the entries the test accepts, with a
  // prefilter or without.
  const elebbs::Access caller;
  auto same = [&](const elebbs::MatchTest& match, elebbs::Prefilter* pre) {
    elebbs::FileList want;
    for (const elebbs::FileEntry& e : *entries) {
      if (match(e)) want.push_back(e);
    }
    want.AddArea({area, "Fuzz", "\\files\\a\\"});
    alike(want, elebbs::ScanFiles(in, here, elebbs::ScopeArea, caller, match));
    if (pre != nullptr) {
      alike(want, elebbs::ScanFiles(in, here, elebbs::ScopeArea, caller, match, pre));
    }
  };
  // want is the keyword test made entry by entry; the search runs it as one
  // scan of the area's text.
  same(keyword, nullptr);
  same([&](const elebbs::FileEntry& e) { return elebbs::MatchWild(e, key); },
       elebbs::WildPrefilter(key).get());
  same([&](const elebbs::FileEntry& e) { return elebbs::MatchDays(e, area % 100); },
       elebbs::DaysPrefilter(area % 100).get());
  return 0;
}
