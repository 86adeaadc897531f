/*
 * Makes scratch directories with random names, switches the working directory for a scope and
 * reads files whole. TempDir and the letter-case probe both get their directory from
 * MakeUniqueDir. The destructors use the error_code forms of the filesystem calls, so a cleanup
 * the system refuses is passed over quietly.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/fixture.h"
#include "support/random.h"

namespace testsupport {

std::string MakeUniqueDir(const std::string& base, const std::string& prefix) {
  // Seeded afresh per process: tests running at once must not meet.
  static Rand rng{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string p = base + "/" + prefix;
    // sizeof counts the closing NUL as well; less one it is 36, the letters and digits.
    for (int i = 0; i < 6; ++i) p += kChars[rng.Index(sizeof kChars - 1)];
    // For a name already taken this returns false, and the loop tries another.
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  return "";
}

TempDir::TempDir() : path_(MakeUniqueDir("/tmp", "bv")) {
  // Without it every path below would name the root directory.
  if (path_.empty()) std::abort();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Mkdir(const std::string& rel) const {
  std::string p = Join(rel);
  (void)fixture::MakeDirs(p);
  return p;
}

std::string TempDir::Write(const std::string& rel, const std::string& data) const {
  std::string p = Join(rel);
  (void)fixture::WriteBytes(p, data);
  return p;
}

// The old directory is read before the change. If the constructor throws, no destructor runs, and
// none is needed: the directory has not changed.
InDir::InDir(const std::string& dir) : old_(std::filesystem::current_path().string()) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) throw std::runtime_error("change to " + dir + ": " + ec.message());
}

InDir::~InDir() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

bool IgnoresCase(const std::string& dir) {
  std::string probe = MakeUniqueDir(dir, "case-probe-");
  if (probe.empty()) return false;
  std::string upper = probe;
  // Only the last component is changed, case-probe-ab12cd to CASE-PROBE-AB12CD, so the case of the
  // parents plays no part.
  size_t base = upper.find_last_of("/\\") + 1;
  for (size_t i = base; i < upper.size(); ++i) {
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  }
  std::error_code ec;
  bool same = std::filesystem::exists(upper, ec);
  std::filesystem::remove(probe, ec);
  return same;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testsupport
