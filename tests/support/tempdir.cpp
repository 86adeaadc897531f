#include "support/tempdir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

std::string MakeUniqueDir(const std::string& base, const std::string& prefix) {
  static std::mt19937 rng{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string p = base + "/" + prefix;
    for (int i = 0; i < 6; ++i) p += kChars[rng() % (sizeof kChars - 1)];
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  return "";
}

TempDir::TempDir() {
  // On Windows "/tmp" is a directory at the root of the current drive.
  const char* base = getenv("TMPDIR");
  path_ = MakeUniqueDir(base && *base ? base : "/tmp", "brovex-test-");
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Mkdir(const std::string& rel) const {
  std::string p = Join(rel);
  MakeDirs(p);
  return p;
}

std::string TempDir::Write(const std::string& rel, const std::string& data) const {
  std::string p = Join(rel);
  MakeDirs(std::filesystem::path(p).parent_path().string());
  std::ofstream(p, std::ios::binary) << data;
  return p;
}

bool IgnoresCase(const std::string& dir) {
  std::string probe = MakeUniqueDir(dir, "case-probe-");
  if (probe.empty()) return false;
  std::string upper = probe;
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

void MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

}  // namespace testsupport
