// The platform's file system and environment as the door uses them, the
// same contract on every platform: whole-file reads and writes, the atomic
// replace the tag list relies on, absence told apart from other failures,
// and names outside ASCII surviving the trip to the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/tempdir.h"
#include "sys/env.h"
#include "sys/fs.h"

namespace {

using testsupport::TempDir;

TEST(SysFS, WriteReadReplace) {
  TempDir t;
  std::string p = t.Join("taglist.ra");
  std::string bytes("\0\x01\xff\r\n\x1a", 6);
  ASSERT_TRUE(sys::WriteFile(p, bytes));
  EXPECT_EQ(sys::ReadFile(p).value_or("?"), bytes);
  ASSERT_TRUE(sys::WriteFileAtomic(p, "new"));
  EXPECT_EQ(sys::ReadFile(p).value_or("?"), "new");
  ASSERT_TRUE(sys::WriteFileAtomic(p, ""));
  EXPECT_EQ(sys::ReadFile(p).value_or("?"), "");
  auto st = sys::Stat(p);
  ASSERT_TRUE(st);
  EXPECT_FALSE(st->isDir);
  EXPECT_EQ(st->size, 0u);
  // Nothing of the replacing is left beside the file.
  auto names = sys::ListDir(t.path());
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ((*names)[0].name, "taglist.ra");

  ASSERT_TRUE(sys::Remove(p));
  EXPECT_TRUE(base::Is(sys::Stat(p).error(), sys::ErrNotExist()));
}

TEST(SysFS, AbsenceAndOtherFailures) {
  TempDir t;
  std::string missing = t.Join("none/FILES.RA");
  for (const base::Error& e : {sys::Stat(missing).error(), sys::ReadFile(missing).error(),
                         sys::Remove(missing).error(), sys::ListDir(missing).error()}) {
    EXPECT_TRUE(base::Is(e, sys::ErrNotExist())) << e.Text();
    EXPECT_NE(e.Text().find(sys::Native(missing)), std::string::npos) << e.Text();
  }
  // A directory is there, but cannot be read as a file.
  std::string dir = t.Mkdir("dir");
  auto r = sys::ReadFile(dir);
  ASSERT_FALSE(r);
  EXPECT_FALSE(base::Is(r.error(), sys::ErrNotExist())) << r.error().Text();
  EXPECT_TRUE(sys::Stat(dir)->isDir);
  // A file cannot be replaced by writing into a missing directory.
  EXPECT_FALSE(sys::WriteFileAtomic(missing, "x"));
}

TEST(SysFS, ListDirAndNonASCIINames) {
  TempDir t;
  // "Ärger ☺.zip" and a Greek directory name, in UTF-8.
  std::string file = "\xc3\x84rger \xe2\x98\xba.zip";
  std::string sub = "\xce\xb1\xce\xb2";
  ASSERT_TRUE(sys::WriteFile(t.Join(file), "abc"));
  // A UTF-8 path for std::filesystem: a plain string would be taken in the
  // ANSI code page on Windows.
  std::filesystem::create_directory(std::filesystem::path(t.path()) / std::u8string(u8"\u03b1\u03b2"));
  auto list = sys::ListDir(t.path());
  ASSERT_TRUE(list) << list.error().Text();
  std::vector<std::pair<std::string, bool>> got;
  for (const auto& e : *list) got.emplace_back(e.name, e.isDir);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{file, false}, {sub, true}}));
  EXPECT_EQ(sys::ReadFile(t.Join(file)).value_or("?"), "abc");
  EXPECT_EQ(sys::Stat(t.Join(file))->size, 3u);
}

TEST(SysEnv, VariablesAndPaths) {
  std::string value = "C:\\BBS\\\xc3\x84rger";
  ASSERT_TRUE(sys::Setenv("BROVEX_TEST_VAR", value));
  EXPECT_EQ(sys::Getenv("BROVEX_TEST_VAR"), value);
  ASSERT_TRUE(sys::Unsetenv("BROVEX_TEST_VAR"));
  EXPECT_EQ(sys::Getenv("BROVEX_TEST_VAR"), "");
  EXPECT_TRUE(sys::Unsetenv("BROVEX_TEST_VAR"));  // already gone: no error

  auto exe = sys::ExecutablePath();
  ASSERT_TRUE(exe);
  EXPECT_NE(exe->find("sys_fs_test"), std::string::npos) << *exe;
  EXPECT_TRUE(sys::Stat(*exe));
  auto wd = sys::Getwd();
  ASSERT_TRUE(wd);
  EXPECT_TRUE(sys::Stat(*wd)->isDir);

  // The program name comes first (on Windows from the wide command line).
  char prog[] = "sys_fs_test";
  char* argv[] = {prog, nullptr};
  auto args = sys::Args(1, argv);
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("sys_fs_test"), std::string::npos) << args[0];
}

}  // namespace
