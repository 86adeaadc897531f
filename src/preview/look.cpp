/*
 * Builds and reads the command line of the look program, and checks that the program found at a
 * path is the right one. LookArgs and ParseLookArgs are two ends of one format and must change
 * together: the same fields in the same order, with the texts in hex. ProbeLookProgram runs the
 * program with -version and compares its answer with this build's own version.
 */
#include "preview/look.h"

#include <charconv>

#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"
#include "version.h"

namespace preview {

namespace {

// Two lowercase digits per byte, so "A" becomes "41", and spaces, quotes or non-ASCII bytes in a
// name never appear in an argument.
std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes only what hex writes: an odd length or an uppercase digit fails. out may be partly filled
// by then, so it counts only on true.
bool unhex(std::string_view s, std::string& out) {
  if (s.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool screenSize(std::string_view s, int lo, int hi, int& n) {
  return std::from_chars(s.data(), s.data() + s.size(), n).ec == std::errc{} && n >= lo && n <= hi;
}

}  // namespace

std::string LookProgramPath(std::string_view exeDir) {
  return sys::winpath::Join(std::string(exeDir), sys::ProgramFile(kLookProgram));
}

std::vector<std::string> LookArgs(std::string_view path, std::string_view name,
                                  std::string_view date, int rows, int cols) {
  return {std::string(kLookMode), hex(path),           hex(name), hex(date),
          std::to_string(rows),   std::to_string(cols)};
}

base::Result<LookRequest> ParseLookArgs(const std::vector<std::string>& args) {
  LookRequest r;
  // Seven, because args[0] is the program itself, ahead of the six that LookArgs makes. The size
  // is tested first, which makes the indexing after it valid.
  if (args.size() != 7 || args[1] != kLookMode || !unhex(args[2], r.path) ||
      !unhex(args[3], r.name) || !unhex(args[4], r.date) || !screenSize(args[5], 3, 1000, r.rows) ||
      !screenSize(args[6], 1, 1000, r.cols)) {
    return base::Fail(std::string(kLookProgram) +
                      " looks inside uploads for brovex, which starts it; it is not run by hand");
  }
  return r;
}

base::Result<std::string> ProbeLookProgram(const std::string& path) {
  auto info = sys::Stat(path);
  if (!info) return base::Fail(info.error());
  if (info->isDir) return base::Fail(sys::Native(path) + " is a directory");
  auto run = sys::StartProgram(path, {"-version"}, "", kLookBounds);
  // Whatever sits at that path must not hold the sysop's check.
  bool done = false;
  // At most 100 turns of up to 100 ms each, which is where the 10 s in the message comes from.
  for (int turn = 0; turn < 100 && !done; ++turn) done = run->Pump(std::chrono::milliseconds(100));
  if (!done) {
    run->Stop();
    return base::Fail(sys::Native(path) + " -version did not end within 10 s");
  }
  // Reached only once Pump has reported the end; a program still running is stopped above instead.
  sys::Captured c = run->Finish();
  if (c.failed) return base::Fail(base::Wrap("run " + sys::Native(path) + " -version", c.err));
  std::string want = std::string(kLookProgram) + " " + std::string(brovex::Version());
  std::string got = c.output;
  while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
  if (got != want) {
    // Shortened after the comparison, so the cut affects only how much of a strange answer the
    // message quotes.
    if (got.size() > 60) got = got.substr(0, 60) + "...";
    return base::Fail(sys::Native(path) + " is \"" + got + "\", not the door's \"" + want + "\"");
  }
  return got;
}

}  // namespace preview
