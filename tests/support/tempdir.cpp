#include "support/tempdir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/brovex-test-XXXXXX";
  if (char* p = mkdtemp(tmpl.data())) path_ = p;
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
