// The text helpers that handle outside text: description wrapping, the
// file-date decoder, the two globs (the file system's and the one a caller
// types for a search), the fixed-width cells, the CP437 codecs, the cleaning
// of BBS text before it reaches a screen, and the pager's line split. The
// input is a width byte, then two texts (a pattern and a name, where a
// helper takes two).
#include <chrono>

#include "base/cp437.h"
#include "elebbs/codec.h"
#include "elebbs/dates.h"
#include "elebbs/format.h"
#include "elebbs/search.h"
#include "support/fuzzing.h"
#include "sys/glob.h"
#include "ui/screen.h"
#include "ui/screens.h"
#include "base/clean.h"

namespace {

size_t cp437Width(std::string_view utf8) { return base::stringToCP437(utf8).size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int width = static_cast<int8_t>(data[0]);
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  auto parts = fuzzing::Split(in, 2);
  const std::string_view a = parts[0], b = parts[1];

  for (const std::string& line : elebbs::WrapText(a, width)) {
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    if (width > 0) FUZZ_CHECK(cp437Width(line) <= static_cast<size_t>(width));
  }

  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < a.size(); ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(a[i])) << (8 * i);
  const sys::Time now{std::chrono::seconds(1765000000)};
  if (auto st = elebbs::FileStamp(v, now)) FUZZ_CHECK(*st <= now + elebbs::kFutureSlack);
  std::string date = elebbs::FormatDate(v, now);
  FUZZ_CHECK(date == "Never" || date.size() == 8);

  sys::GlobMatch(a, b);
  elebbs::ParseGlob(a).Match(b);

  const size_t cell = static_cast<size_t>(std::max(width, 0));
  FUZZ_CHECK(elebbs::PadCP437(a, width).size() == cell);
  FUZZ_CHECK(elebbs::PadName(a, width).size() == cell);
  FUZZ_CHECK(elebbs::truncateCP437(a, width, '>').size() == cell);
  FUZZ_CHECK(ui::padVis(a, width).size() >= cell);

  // Every CP437 byte has its own character, so bytes survive the round trip.
  FUZZ_CHECK(base::stringToCP437(base::cp437ToString(a)) == a);
  std::string field(13, '\0');
  elebbs::putPascal(field, 0, field.size(), base::cp437ToString(a));
  FUZZ_CHECK(elebbs::pascalString(field) == base::cp437ToString(a.substr(0, 12)));
  std::string c = elebbs::readCString(a);
  FUZZ_CHECK(c.find('\r') == std::string::npos && c.find('\0') == std::string::npos);

  for (bool keepLF : {false, true}) {
    std::string clean = base::cleanText(base::cp437ToString(a), keepLF);
    for (unsigned char ch : clean) {
      if (ch == '\n' && keepLF) continue;
      FUZZ_CHECK(ch >= 0x20 && ch != 0x7f);
    }
  }

  std::string norm;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != '\r') {
      norm += a[i];
      continue;
    }
    norm += '\n';
    if (i + 1 < a.size() && a[i + 1] == '\n') ++i;
  }
  std::string joined;
  const ui::PagerText lines{std::string(a)};
  for (size_t i = 0; i < lines.Lines(); ++i) {
    std::string_view line = lines.Line(i);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    joined += std::string(line) + "\n";
  }
  FUZZ_CHECK(joined == norm + "\n");
  return 0;
}
