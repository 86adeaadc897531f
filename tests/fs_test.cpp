// The file system seam's readers that keep their storage from one file to
// the next: reading into a buffer that held a longer file, a failed read,
// and a streamed directory listing that agrees with the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "sys/fs.h"

namespace {

TEST(FileSystem, ReadIntoReusesTheBufferAndNothingElse) {
  testsupport::TempDir tmp;
  const std::string big = tmp.Join("big"), small = tmp.Join("small"), empty = tmp.Join("empty");
  ASSERT_TRUE(fixture::WriteBytes(big, std::string(200000, 'b') + "end"));
  // The explicit length of 6 keeps the NUL and the x behind it, so a reader that stops at a NUL
  // would be caught.
  ASSERT_TRUE(fixture::WriteBytes(small, std::string("tiny\0x", 6)));
  ASSERT_TRUE(fixture::WriteBytes(empty, ""));

  std::string buf;
  ASSERT_TRUE(sys::ReadFileInto(big, buf));
  EXPECT_EQ(buf.size(), 200003u);
  EXPECT_TRUE(buf.ends_with("end"));
  // The buffer still holds 200003 bytes here and must come out with exactly 6.
  ASSERT_TRUE(sys::ReadFileInto(small, buf));
  EXPECT_EQ(buf, std::string("tiny\0x", 6));
  ASSERT_TRUE(sys::ReadFileInto(empty, buf));
  EXPECT_EQ(buf, "");

  // Fills the buffer again, so that the failed read has old bytes it could leave behind.
  ASSERT_TRUE(sys::ReadFileInto(big, buf));
  base::Status missing = sys::ReadFileInto(tmp.Join("nothing"), buf);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(base::Is(missing.error(), sys::ErrNotExist()));
  EXPECT_EQ(buf, "") << "a failed read leaves no bytes of the file before";
  EXPECT_FALSE(sys::ReadFileInto(tmp.path(), buf)) << "a directory is not a file";
  EXPECT_EQ(buf, "");
}

// A file system of the tests' own that only knows ReadFile and ListDir:
// the readers built on them must work through the defaults.
class OnlyTheBasics : public sys::FileSystem {
 public:
  // Always fails, so a default reader that needed the size of a file first would not get through.
  base::Result<sys::FileInfo> Stat(const std::string&) override { return base::Fail("no stat"); }
  base::Result<std::string> ReadFile(const std::string& path) override {
    if (path == "f") return std::string("content");
    return base::Fail(base::Wrap("open " + path, sys::ErrNotExist()));
  }
  base::Status WriteFile(const std::string&, std::string_view) override { return base::Fail("read only"); }
  base::Status WriteFileAtomic(const std::string&, std::string_view) override { return base::Fail("read only"); }
  base::Status Remove(const std::string&) override { return base::Fail("read only"); }
  base::Result<std::vector<sys::DirEntry>> ListDir(const std::string&) override {
    // The same list for any path, with the directory in the middle, so that both the order and the
    // flag of each entry can be checked.
    return std::vector<sys::DirEntry>{{"a", false}, {"sub", true}, {"b", false}};
  }
};

TEST(FileSystem, DefaultsGoThroughTheBasics) {
  OnlyTheBasics fake;
  // The fake lives on this test's stack, so the previous file system has to be back before the
  // test returns. The checks in between are EXPECT and not ASSERT, as a failed ASSERT would return
  // early and skip that.
  sys::FileSystem* real = sys::SetFS(&fake);
  std::string buf = "old";
  EXPECT_TRUE(sys::ReadFileInto("f", buf));
  EXPECT_EQ(buf, "content");
  EXPECT_FALSE(sys::ReadFileInto("g", buf));
  EXPECT_EQ(buf, "");
  std::string seen;
  EXPECT_TRUE(sys::EachDirEntry("d", [&](std::string_view name, bool isDir) {
    seen += std::string(name) + (isDir ? "/ " : " ");
  }));
  EXPECT_EQ(seen, "a sub/ b ");
  sys::SetFS(real == &sys::PlatformFS() ? nullptr : real);
}

TEST(FileSystem, StreamedListingIsTheList) {
  testsupport::TempDir tmp;
  for (const char* f : {"one", "two", "Three Long Name.zip"}) {
    ASSERT_TRUE(fixture::WriteBytes(tmp.Join(f), "x"));
  }
  ASSERT_TRUE(fixture::MakeDirs(tmp.Join("dir")));
  auto list = sys::ListDir(tmp.path());
  ASSERT_TRUE(list);
  std::vector<std::string> listed, streamed;
  for (const auto& e : *list) listed.push_back(e.name + (e.isDir ? "/" : ""));
  ASSERT_TRUE(sys::EachDirEntry(tmp.path(), [&](std::string_view name, bool isDir) {
    streamed.push_back(std::string(name) + (isDir ? "/" : ""));
  }));
  // Compared before sorting, because the two ways of listing must agree on the order as well.
  EXPECT_EQ(streamed, listed);
  // The system may list a directory in any order, so the names are sorted before they are compared
  // with fixed ones. Capitals sort ahead of small letters, which puts "Three Long Name.zip" first.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Three Long Name.zip", "dir/", "one", "two"}));
  EXPECT_FALSE(sys::EachDirEntry(tmp.Join("missing"), [](std::string_view, bool) {}));
}

}  // namespace
