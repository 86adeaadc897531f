// The name an entry is shown and opened under: the text file's long name,
// a long name found in the area's directory, or the stored short name.
#include "elebbs/longname.h"

#include <gtest/gtest.h>

#include <map>

#include "elebbs/filedb.h"
#include "support/fixture.h"
#include "sys/fs.h"

namespace {

// What one wildcard search of the area's directory gives for a short name.
std::string diskLongName(const std::string& dir, const std::string& shortName, uint32_t size) {
  return std::string(elebbs::DirLongNames(dir).Find(shortName, size));
}

using elebbs::FilesHdr;

// One directory, "\fake\area", with entries in a fixed order; every other
// path goes to the real file system. Counts how often the directory is
// listed.
class FakeDir : public sys::FileSystem {
 public:
  struct Item {
    std::string name;
    uint64_t size = 0;
    bool isDir = false;
  };
  static constexpr const char* kDir = "\\fake\\area";

  explicit FakeDir(std::vector<Item> items) : items_(std::move(items)) { real_ = sys::SetFS(this); }
  ~FakeDir() override { sys::SetFS(nullptr); }

  base::Result<sys::FileInfo> Stat(const std::string& path) override {
    for (const Item& it : items_) {
      if (path == std::string(kDir) + "\\" + it.name) return sys::FileInfo{it.isDir, it.size};
    }
    if (path.starts_with(kDir)) return base::Fail(base::Wrap("stat " + path, sys::ErrNotExist()));
    return real_->Stat(path);
  }
  base::Result<std::vector<sys::DirEntry>> ListDir(const std::string& path) override {
    if (path != kDir) return real_->ListDir(path);
    ++lists;
    std::vector<sys::DirEntry> out;
    for (const Item& it : items_) out.push_back({it.name, it.isDir});
    return out;
  }
  base::Result<std::string> ReadFile(const std::string& p) override { return real_->ReadFile(p); }
  base::Status WriteFile(const std::string& p, std::string_view d) override {
    return real_->WriteFile(p, d);
  }
  base::Status WriteFileAtomic(const std::string& p, std::string_view d) override {
    return real_->WriteFileAtomic(p, d);
  }
  base::Status Remove(const std::string& p) override { return real_->Remove(p); }

  int lists = 0;

 private:
  std::vector<Item> items_;
  sys::FileSystem* real_;
};

std::vector<FakeDir::Item> numbered(const char* prefix, int n, uint64_t size) {
  std::vector<FakeDir::Item> out;
  for (int i = 1; i <= n; ++i) out.push_back({prefix + std::to_string(i), size});
  return out;
}

// The name a search and the list give a record of the area "\fake\area",
// read as they read it: from the header record and the text file.
std::string displayName(const std::string& shortName, uint32_t size, std::string_view text,
                        int32_t lfnPtr) {
  std::string rec = fixture::EncodeFilesHdr({.name = shortName, .size = size}, -1, lfnPtr);
  elebbs::DirLongNames disk(std::string(FakeDir::kDir) + "\\");
  elebbs::EntryPeek::Scratch scratch;
  return std::string(elebbs::EntryPeek(rec, text, disk, scratch).DisplayName().text);
}

TEST(DisplayName, Rules) {
  auto thirtyFourth = numbered("F.ZIP-", 34, 1);
  thirtyFourth[33].size = 9;
  auto thirtyThird = numbered("F.ZIP-", 34, 1);
  thirtyThird[32].size = 9;

  struct Case {
    const char* what;
    std::vector<FakeDir::Item> dir;
    const char* shortName;
    uint32_t size;
    const char* textName;  // stored in the text file; "" for none
    const char* want;
  } cases[] = {
      {"longer text name wins without the disk",
       {{"README.TXT.old", 10}},
       "README.TXT",
       10,
       "readme first.txt",
       "readme first.txt"},
      {"text name of equal length loses to the disk",
       {{"pkz204g-old.exe", 4}, {"pkz204g-new.exe", 5}},
       "PKZ204G",
       5,
       "pkz204g",
       "pkz204g-new.exe"},
      {"two files: the one with the size",
       {{"GAME.ZIP-a", 100}, {"game.zip-b", 200}},
       "GAME.ZIP",
       200,
       "",
       "game.zip-b"},
      {"two with the size: the later", {{"X.ZIP.1", 7}, {"x.zip.2", 7}}, "X.ZIP", 7, "", "x.zip.2"},
      {"two, neither sized: text name",
       {{"DOC.TXT1", 1}, {"DOC.TXT2", 2}},
       "DOC.TXT",
       3,
       "DOC.TX",
       "DOC.TX"},
      {"two, neither sized: short name",
       {{"DOC.TXT1", 1}, {"DOC.TXT2", 2}},
       "DOC.TXT",
       3,
       "",
       "DOC.TXT"},
      {"one file of another size", {{"Letter.DOC.pdf", 9}}, "LETTER.DOC", 5, "", "Letter.DOC.pdf"},
      {"size 0: only the single-file rule",
       {{"A.ZIP1", 0}, {"A.ZIP2", 0}},
       "A.ZIP",
       0,
       "",
       "A.ZIP"},
      {"size 0, one file", {{"a.zip.long", 0}}, "A.ZIP", 0, "", "a.zip.long"},
      {"directories are not counted",
       {{"NOTES.TXT.d", 0, true}, {"notes.txt.v2", 3}},
       "NOTES.TXT",
       9,
       "",
       "notes.txt.v2"},
      {"other names do not match", {{"AB.ZIP", 1}, {"XABC.ZIP", 1}}, "ABC.ZIP", 1, "", "ABC.ZIP"},
      {"the 34th entry is never seen", thirtyFourth, "F.ZIP", 9, "", "F.ZIP"},
      {"the 33rd still is", thirtyThird, "F.ZIP", 9, "", "F.ZIP-33"},
      {"short name trimmed", {{"trim.me.please", 2}}, " TRIM.ME ", 2, "", "trim.me.please"},
      // Names that agree beyond eight and sixteen bytes, or end right
      // where eight bytes do, around the ones that match.
      {"names agreeing past eight bytes",
       {{"abcdefgh.zip-x", 1},
        {"ABCDEFGH.ZIQ", 2},
        {"abcdefgh", 3},
        {"ABCDEFGH.ZIP.2", 4},
        {"abcdefgh.zi", 5}},
       "ABCDEFGH.ZIP",
       4,
       "",
       "ABCDEFGH.ZIP.2"},
      {"names agreeing past sixteen bytes",
       {{"longname shared beginning 2.zip", 2},
        {"LONGNAMF.ZIP", 9},
        {"LONGNAME SHARED BEGINNING 1.ZIP", 1},
        {"longname", 3},
        {"Longname shared beginning", 4},
        {"longnamd.zip", 9}},
       "LONGNAME",
       1,
       "",
       "LONGNAME SHARED BEGINNING 1.ZIP"},
  };
  for (const Case& c : cases) {
    FakeDir fake(c.dir);
    // Offset 0 never holds a long name: the name starts at 1.
    std::string text = std::string(1, '\0') + c.textName + std::string(1, '\0');
    EXPECT_EQ(displayName(c.shortName, c.size, text, *c.textName ? 1 : 0), c.want) << c.what;
  }
}

TEST(DisplayName, ReadTxtName) {
  struct {
    std::string in;
    std::string want;
  } cases[] = {
      {std::string("Long File Name.zip\0next", 23), "Long File Name.zip"},
      {std::string("  padded  \0", 11), "padded"},
      {std::string("\0abc", 4), ""},
      {std::string("\x20\x20\0", 3), ""},  // length 32 would pass the end
      // Blank up to the zero byte: read as a length-prefixed field instead.
      {std::string("\x0C\0ABCDEFGHIJK", 13), std::string("\0ABCDEFGHIJK", 12)},
      {"", ""},
  };
  // An empty long name leaves the short name, as the area's directory
  // (empty here) has none either.
  for (const auto& c : cases) {
    FakeDir fake({});
    std::string text = std::string(1, '\0') + c.in;
    EXPECT_EQ(displayName("SHORT.ZIP", 1, text, 1), c.want.empty() ? "SHORT.ZIP" : c.want) << c.in;
  }
}

TEST(DisplayName, DirectoryListedOncePerRead) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddArea({.num = 1, .name = "Fake", .filePath = std::string(FakeDir::kDir)});
  for (const char* n : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"})
    in.AddFile(1, {.name = n, .size = 4, .onDisk = false});
  ASSERT_TRUE(in.Write());

  FakeDir fake({{"one.zip long", 4}, {"two.zip long", 4}, {"unrelated", 4}});
  auto ctx = elebbs::LoadArea(fixture::InstallAt(in.sysDir), 1);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  std::vector<std::string> full;
  for (const auto& e : ctx->Entries) full.push_back(ctx->Entries.FullPath(e));
  EXPECT_EQ(full,
            (std::vector<std::string>{"\\fake\\area\\one.zip long", "\\fake\\area\\two.zip long",
                                      "\\fake\\area\\THREE.ZIP"}));
  EXPECT_EQ(fake.lists, 1);
}

TEST(DisplayName, RealDirectoryIgnoresCase) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddArea({.num = 1, .name = "Disk"});
  in.AddFile(1, {.name = "BIGGAME.ZIP", .size = 3000, .diskName = "BigGame.zip (full).zip"});
  in.AddFile(1, {.name = "BIGGAME.ZI", .size = 12, .diskName = "biggame.zip.txt"});
  in.AddFile(1, {.name = "GONE.ZIP", .size = 1, .onDisk = false});
  ASSERT_TRUE(in.Write());
  ASSERT_TRUE(fixture::MakeDirs(in.AreaDir(1) + "gone.zip.d"));

  auto ctx = elebbs::LoadArea(fixture::InstallAt(in.sysDir), 1);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  std::vector<std::string> shown;
  for (const auto& e : ctx->Entries) shown.push_back(e.DisplayName());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"BigGame.zip (full).zip", "biggame.zip.txt", "GONE.ZIP"}));
  EXPECT_EQ(diskLongName(in.AreaDir(1), "biggame.zip", 3000), "BigGame.zip (full).zip");
  EXPECT_EQ(diskLongName(tmp.Join("none"), "BIGGAME.ZIP", 3000), "");
  EXPECT_EQ(diskLongName("  ", "BIGGAME.ZIP", 3000), "");
  EXPECT_EQ(diskLongName(in.AreaDir(1), " ", 3000), "");
}

}  // namespace
