// A file database, header and text together. The input holds the header
// file, the text file, the names in the area's directory (one per line) and
// a control word: the area number, with bit 15 choosing the flat layout,
// then the word a keyword search and a wildcard search look for. Each
// search's prefilter must leave its result exactly as it is without one.
#include "elebbs/filedb.h"
#include "elebbs/search.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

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

  elebbs::AreaContext ctx;
  ctx.SysPath = "\\bbs";
  ctx.FileBasePath = flat ? "\\elsewhere\\" : "\\bbs\\filebase\\";
  ctx.Area.AreaNum = area;
  ctx.Area.Name = "Fuzz";
  ctx.Area.FilePath = "/files/a";
  auto entries = elebbs::readFDB(ctx);
  if (!entries) return 0;
  const size_t records = parts[0].size() / elebbs::kFilesHdrSize;
  FUZZ_CHECK(entries->size() <= records);
  uint16_t last = 0;
  for (const elebbs::FileEntry& e : *entries) {
    FUZZ_CHECK(e.Hdr.RecordNum > last || records > 0xffff);
    last = e.Hdr.RecordNum;
    FUZZ_CHECK(!e.ShortName().empty() && !e.Hdr.Deleted() && !e.Hdr.Unlisted());
    FUZZ_CHECK(e.FullPath() == "\\files\\a\\" + e.DisplayName());
  }

  const std::string key(ctl);
  auto alike = [](const elebbs::FileList& a,
                  const elebbs::FileList& b) {
    FUZZ_CHECK(a.size() == b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      FUZZ_CHECK(a[i].Hdr.RecordNum == b[i].Hdr.RecordNum);
      FUZZ_CHECK(a[i].ShortName() == b[i].ShortName());
      FUZZ_CHECK(a[i].DisplayName() == b[i].DisplayName());
      FUZZ_CHECK(a[i].FullPath() == b[i].FullPath());
      FUZZ_CHECK(a[i].Description() == b[i].Description());
    }
  };
  // With its prefilter a search finds what it finds without one.
  auto same = [&](const elebbs::MatchTest& match, elebbs::Prefilter* pre) {
    auto plain = elebbs::ScanFiles(&ctx, elebbs::ScopeArea, elebbs::Access(0), match);
    auto quick = elebbs::ScanFiles(&ctx, elebbs::ScopeArea, elebbs::Access(0), match, pre);
    alike(plain, quick);
  };
  same([&](const elebbs::FileEntry& e) { return elebbs::MatchKeyword(e, key); },
       elebbs::KeywordPrefilter(key).get());
  same([&](const elebbs::FileEntry& e) { return elebbs::MatchWild(e, key); },
       elebbs::WildPrefilter(key).get());
  same([&](const elebbs::FileEntry& e) { return elebbs::MatchDays(e, area % 100); },
       elebbs::DaysPrefilter(area % 100).get());
  return 0;
}
