// The built-in viewer over any bytes: the first byte picks the name the
// file goes by (an archive's, a text's, a picture's, or none of these), the
// rest are the file. Whatever the bytes, the text comes back as UTF-8
// within its bounds, and only a text file's own text may still hold the
// control bytes the pager takes out.
#include "base/text.h"
#include "preview/preview.h"
#include "support/fuzzing.h"
#include "base/clean.h"

namespace {

constexpr const char* kNames[] = {"F.ZIP", "F.7Z",  "F.RAR", "F.LZH", "F.CAB", "F.TGZ", "F.TAR",
                                  "F.ISO", "F.TXT", "F.ANS", "F.GIF", "F.PNG", "F.EXE", "F"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view name = kNames[data[0] % std::size(kNames)];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  preview::Limits limits;
  limits.maxText = 4096;
  limits.maxMembers = 20;
  limits.time = std::chrono::seconds(5);
  preview::BytesSource src(bytes);
  const preview::Kind kind = preview::Guess(name, bytes.substr(0, 4096));
  std::string out = preview::Describe({.name = std::string(name), .date = "01-01-90"}, src, limits);
  FUZZ_CHECK(base::readsAsUTF8(out));
  if (kind == preview::Kind::Text) {
    // The text, at most twice as long once CP437 is UTF-8 (three bytes a
    // character at most, less the line that says it was cut).
    FUZZ_CHECK(out.size() <= 3 * limits.maxText + 200);
  } else {
    for (char c : out) {
      auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 || c == '\n');
    }
  }

  std::string picture = preview::DescribePicture(bytes);
  FUZZ_CHECK(picture.empty() || picture.ends_with("\n"));
  return 0;
}
