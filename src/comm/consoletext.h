// The local console on a UTF-8 terminal. The door speaks CP437 to every
// caller; a sysop's terminal in a UTF-8 locale would show its frame and
// accented letters as garbage, and would send two or three bytes for one
// typed letter. These turn the console's bytes into what a CP437 terminal
// would have sent, and the door's bytes into what a UTF-8 terminal shows.
#pragma once

#include <string>
#include <string_view>

namespace comm {

// Turns UTF-8 input into CP437 bytes, a character at a time. A character
// split across reads waits in the decoder for its remaining bytes.
class UTF8Input {
 public:
  // Appends the CP437 bytes of every complete character to out. Letters
  // CP437 lacks, and bytes that cannot start or continue a character, give
  // "?" each.
  void Feed(std::string_view in, std::string& out);
  bool Pending() const { return !tail_.empty(); }

 private:
  std::string tail_;
};

// How many bytes of the CP437 text src fit whole in the first n bytes of
// its UTF-8 form: the count a write reports when it stops part-way.
size_t cp437PrefixFor(std::string_view src, size_t n);

// Whether a locale name (from LC_ALL, LC_CTYPE or LANG) uses UTF-8.
bool localeIsUTF8(std::string_view name);

}  // namespace comm
