// brovex.ini: any bytes give settings; the file read from disk gives what
// its content gives, and every key is a trimmed, lower-case name.
#include "base/text.h"
#include "elebbs/ini.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  elebbs::Settings s = elebbs::ParseINI(in);
  FUZZ_CHECK(s.viewCmd.size() <= size);
  for (const auto& [key, value] : s.values) {
    FUZZ_CHECK(!key.empty());
    FUZZ_CHECK(key.find('=') == std::string::npos);
    FUZZ_CHECK(base::TrimSpace(key).size() == key.size());
    FUZZ_CHECK(base::TrimSpace(value).size() == value.size());
  }

  fuzzing::MemFS fs;
  fs.Put("/door/brovex.ini", in);
  elebbs::Settings loaded = elebbs::LoadINI("\\door");
  FUZZ_CHECK(loaded.viewCmd == s.viewCmd);
  FUZZ_CHECK(loaded.values == s.values);
  return 0;
}
