// Long names on Windows: one wildcard search "<dir>\<short>*" per lookup,
// on a real directory. The file system decides the order of the entries,
// so the cases here do not depend on it.
#include <windows.h>

#include <gtest/gtest.h>

#include "elebbs/filedb.h"
#include "elebbs/longname.h"
#include "support/fixture.h"
#include "sys/wide_win32.h"

namespace {

// What one wildcard search of the area's directory gives for a short name.
std::string diskLongName(const std::string& dir, const std::string& shortName, uint32_t size) {
  return std::string(elebbs::DirLongNames(dir).Find(shortName, size));
}

struct Item {
  std::string name;
  uint64_t size = 0;
  bool isDir = false;
};

TEST(DiskLongName, Rules) {
  struct Case {
    const char* what;
    std::vector<Item> dir;
    const char* shortName;
    uint32_t size;
    const char* want;
  } cases[] = {
      {"the one with the size", {{"GAME.ZIP-a", 100}, {"game.zip-b", 200}}, "GAME.ZIP", 200,
       "game.zip-b"},
      {"one file of another size", {{"Letter.DOC.pdf", 9}}, "LETTER.DOC", 5, "Letter.DOC.pdf"},
      {"two, neither sized", {{"DOC.TXT1", 1}, {"DOC.TXT2", 2}}, "DOC.TXT", 3, ""},
      {"size 0: only the single-file rule", {{"A.ZIP1", 0}, {"A.ZIP2", 0}}, "A.ZIP", 0, ""},
      {"size 0, one file", {{"a.zip.long", 0}}, "A.ZIP", 0, "a.zip.long"},
      {"directories are not counted", {{"NOTES.TXT.d", 0, true}, {"notes.txt.v2", 3}},
       "NOTES.TXT", 9, "notes.txt.v2"},
      {"other names do not match", {{"AB.ZIP", 1}, {"XABC.ZIP", 1}}, "ABC.ZIP", 1, ""},
      {"short name trimmed", {{"trim.me.please", 2}}, " TRIM.ME ", 2, "trim.me.please"},
      {"nothing there", {}, "NONE.ZIP", 1, ""},
  };
  for (const Case& c : cases) {
    testsupport::TempDir tmp;
    std::string dir = tmp.Join("area");
    ASSERT_TRUE(fixture::MakeDirs(dir));
    for (const Item& it : c.dir) {
      std::string p = dir + "\\" + it.name;
      ASSERT_TRUE(it.isDir ? fixture::MakeDirs(p) : fixture::WriteSized(p, it.size));
    }
    elebbs::DirLongNames names(" " + dir + "\\\\ ");
    EXPECT_EQ(names.Find(c.shortName, c.size), c.want) << c.what;
  }
}

TEST(DiskLongName, MissingDirectoryOrName) {
  testsupport::TempDir tmp;
  EXPECT_EQ(diskLongName(tmp.Join("none"), "A.ZIP", 1), "");
  EXPECT_EQ(diskLongName("  ", "A.ZIP", 1), "");
  ASSERT_TRUE(fixture::WriteSized(tmp.Join("a.zip long"), 1));
  EXPECT_EQ(diskLongName(tmp.Join(""), " ", 1), "");
  EXPECT_EQ(diskLongName(tmp.Join(""), "A.ZIP", 1), "a.zip long");
}

// A header that stores the file's 8.3 alias finds it under its long name:
// the search matches aliases as well as long names.
TEST(DiskLongName, AliasFindsLongName) {
  testsupport::TempDir tmp;
  std::string dir = tmp.Join("area");
  ASSERT_TRUE(fixture::MakeDirs(dir));
  std::string longName = "Long File Name Archive.zip";
  ASSERT_TRUE(fixture::WriteSized(dir + "\\" + longName, 1234));
  std::wstring full = sys::win::Widen(dir + "\\" + longName);
  wchar_t shortPath[MAX_PATH];
  DWORD n = GetShortPathNameW(full.c_str(), shortPath, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::string alias = sys::win::Narrow(shortPath);
  alias = alias.substr(alias.find_last_of("\\/") + 1);
  if (alias == longName) GTEST_SKIP() << "this file system keeps no 8.3 aliases";
  EXPECT_EQ(diskLongName(dir, alias, 1234), longName) << "alias " << alias;
}

}  // namespace
