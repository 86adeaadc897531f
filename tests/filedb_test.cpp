// The file database reader: where the header and text files are found, which
// records are listed, and what each entry carries.
#include "elebbs/filedb.h"

#include <gtest/gtest.h>

#include "support/entries.h"
#include "support/fixture.h"
#include "sys/fs.h"

namespace {

using elebbs::FileEntry;
using elebbs::FileList;
using elebbs::Installation;
using fixture::FileSpec;

// The paths the reader takes and returns use backslashes, while the temporary directory is joined
// with forward ones, so both inputs and expected values pass through here. The argument is a copy:
// "fb/hdr/fdb5.hdr" comes back as "fb\hdr\fdb5.hdr" and the caller's string stays as it was.
std::string back(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

// Keeps the order of the list, so comparing the result with a vector checks count and order as
// well as the names.
std::vector<std::string> names(const FileList& es) {
  std::vector<std::string> out;
  for (const FileEntry& e : es) out.push_back(e.DisplayName());
  return out;
}

TEST(FileDB, ParseHeaderFields) {
  // Nearly every field gets a value of its own, so a field read from a neighbour's offset shows up
  // as a mismatch. The two empty keywords before "FIVE" check that keywords keep their slots and
  // are not closed up.
  FileSpec f{.name = "PKZ204G.EXE",
             .size = 202574,
             .crc32 = 0xDEADBEEF,
             .uploader = "J\xC3\xBCrgen",
             .uploadDate = 0x11223344,
             .fileDate = 0x55667788,
             .lastDL = 0x99AABBCC,
             .timesDL = 4242,
             .attrib = 0x28,
             .password = "PW",
             .keywords = {"ONE", "TWO", "", "", "FIVE"},
             .cost = 77};
  // The two numbers are the offsets into the text file, description first and long name second.
  // They must come back as LongDescPtr and LfnPtr below, with -1 surviving as a signed value.
  std::string rec = fixture::EncodeFilesHdr(f, -1, 0x01020304);
  auto h = elebbs::parseFilesHdr(rec, 9);
  EXPECT_EQ(h.Name, "PKZ204G.EXE");
  // The raw name is the whole 13-byte field: a length byte, the 11 characters of PKZ204G.EXE and
  // one byte of padding, all compared.
  EXPECT_EQ(std::string(h.NameRaw.data(), 13), rec.substr(0, 13));
  EXPECT_EQ(h.Size, 202574u);
  EXPECT_EQ(h.CRC32, 0xDEADBEEFu);
  EXPECT_EQ(h.Uploader, "J\xC3\xBCrgen");
  EXPECT_EQ(h.UploadDate, 0x11223344u);
  EXPECT_EQ(h.FileDate, 0x55667788u);
  EXPECT_EQ(h.LastDL, 0x99AABBCCu);
  EXPECT_EQ(h.TimesDL, 4242);
  EXPECT_EQ(h.Attrib, 0x28);
  // 0x28 is 0x20 and 0x08 together, so exactly two of the five attribute tests may answer true.
  EXPECT_TRUE(h.NotAvail() && h.Missing() && !h.Deleted() && !h.Unlisted() && !h.Comment());
  EXPECT_EQ(h.Password, "PW");
  EXPECT_EQ(h.Keywords, (std::array<std::string, 5>{"ONE", "TWO", "", "", "FIVE"}));
  EXPECT_EQ(h.Cost, 77);
  EXPECT_EQ(h.LongDescPtr, -1);
  EXPECT_EQ(h.LfnPtr, 0x01020304);
  EXPECT_EQ(h.RecordNum, 9);
  // A record is 194 bytes. One byte less and the number passed in is not taken over: the result
  // has record number 0, which no listed record has, as they count from 1.
  EXPECT_EQ(elebbs::parseFilesHdr(rec.substr(0, 193), 9).RecordNum, 0);
}

// Where nothing is on disk, the standard paths under the file base.
TEST(FileDB, DatabasePaths) {
  // The rows vary how the base is spelled: a doubled trailing backslash, an empty base that leaves
  // a relative path, and forward slashes with ".." in them, where C:/FB/x/.. comes down to C:\FB.
  // 65535 is the highest number a uint16_t area can have.
  struct {
    const char* fileBase;
    uint16_t n;
    const char* hdr;
    const char* txt;
  } cases[] = {{"C:\\FB\\", 5, "C:\\FB\\hdr\\fdb5.hdr", "C:\\FB\\txt\\fdb5.txt"},
               {"C:\\FB\\\\", 65535, "C:\\FB\\hdr\\fdb65535.hdr", "C:\\FB\\txt\\fdb65535.txt"},
               {"", 12, "hdr\\fdb12.hdr", "txt\\fdb12.txt"},
               {"C:/FB/x/..", 1, "C:\\FB\\hdr\\fdb1.hdr", "C:\\FB\\txt\\fdb1.txt"}};
  for (const auto& c : cases) {
    Installation in;
    in.FileBase = c.fileBase;
    // The system path is searched as well, so it too must point where nothing exists, or a
    // database found there would replace the expected path.
    in.Sys.path = "C:\\NOWHERE";
    const elebbs::FDBFiles f = elebbs::FindDatabase(in, c.n);
    EXPECT_EQ(f.hdr, c.hdr) << c.fileBase;
    EXPECT_EQ(f.txt, c.txt) << c.fileBase;
  }
}

// One area (number 5) with one file; where its database lands varies.
class Layouts : public ::testing::Test {
 protected:
  // Must stay ahead of the install, whose initializer calls tmp.Join: members are built in the
  // order of declaration.
  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
  // Only describes the area and its file. Nothing reaches the disk before Write, so each test can
  // still change the file base, the layout or the files first.
  void SetUp() override {
    in.AddArea({.num = 5, .name = "Five"});
    in.AddFile(5, {.name = "ONE.ZIP", .size = 1, .description = "The one"});
  }
  Installation inst;
  elebbs::FilesArea area;
  // Fills the installation by hand, so the file base being searched can differ from the one the
  // fixture wrote to. It leaves inst set, and the FindDatabase calls after it rely on that.
  base::Result<FileList> read(const std::string& fileBase) {
    inst.Sys.path = in.sysDir;
    inst.FileBase = fileBase;
    area.AreaNum = 5;
    area.Name = "Five";
    area.FilePath = in.AreaDir(5);
    return elebbs::ReadEntries(inst, area);
  }
};

TEST_F(Layouts, StandardUnderTheFileBase) {
  in.fileBase = tmp.Join("fb");
  ASSERT_TRUE(in.Write());
  auto es = read(back(tmp.Join("fb/")));
  ASSERT_TRUE(es) << es.error().Text();
  ASSERT_EQ(es->size(), 1u);
  EXPECT_EQ((*es)[0].Description(), "The one");
}

TEST_F(Layouts, FlatBesideItsTextFile) {
  in.fileBase = tmp.Join("fb");
  in.layout = fixture::Layout::Flat;
  ASSERT_TRUE(in.Write());
  auto es = read(back(tmp.Join("fb")));  // no trailing backslash
  ASSERT_TRUE(es) << es.error().Text();
  EXPECT_EQ((*es)[0].Description(), "The one");
  EXPECT_EQ(elebbs::FindDatabase(inst, 5).hdr, back(tmp.Join("fb/fdb5.hdr")));
}

// The configured base holds nothing here, so both files have to be found through the system path
// instead.
TEST_F(Layouts, FoundUnderTheSystemFilebase) {
  ASSERT_TRUE(in.Write());  // the database goes to bbs/filebase/hdr
  auto es = read(back(tmp.Join("elsewhere/")));
  ASSERT_TRUE(es) << es.error().Text();
  EXPECT_EQ((*es)[0].Description(), "The one");
  const elebbs::FDBFiles f = elebbs::FindDatabase(inst, 5);
  EXPECT_EQ(f.hdr, back(tmp.Join("bbs/filebase/hdr/fdb5.hdr")));
  EXPECT_EQ(f.txt, back(tmp.Join("bbs/filebase/txt/fdb5.txt")));
}

TEST_F(Layouts, UpperCaseNamesCopiedFromDOS) {
  // HDR\FDB5.HDR and TXT\FDB5.TXT, or FDB5.HDR and FDB5.TXT flat: a
  // case-sensitive file system finds them only under their own spelling.
  for (fixture::Layout layout : {fixture::Layout::Standard, fixture::Layout::Flat}) {
    // A new directory for each layout: with a shared one, the standard files of the first pass
    // could satisfy the flat pass.
    testsupport::TempDir t;
    fixture::Install up(t.Join("bbs"));
    up.fileBase = t.Join("fb");
    up.layout = layout;
    up.upperCaseFdb = true;
    up.AddArea({.num = 5, .name = "Five"});
    up.AddFile(5, {.name = "ONE.ZIP", .size = 1, .description = "The one"});
    ASSERT_TRUE(up.Write());
    Installation c;
    c.Sys.path = up.sysDir;
    c.FileBase = back(t.Join("fb/"));
    elebbs::FilesArea five;
    five.AreaNum = 5;
    five.FilePath = up.AreaDir(5);
    auto es = elebbs::ReadEntries(c, five);
    const bool flat = layout == fixture::Layout::Flat;
    ASSERT_TRUE(es) << flat << ": " << es.error().Text();
    ASSERT_EQ(es->size(), 1u) << flat;
    EXPECT_EQ((*es)[0].Description(), "The one") << flat;
  }
}

TEST_F(Layouts, MissingHeaderNamesThePathTriedFirst) {
  // With no file in the area no header is written, which makes the read fail.
  in.files.clear();
  ASSERT_TRUE(in.Write());
  auto es = read(back(tmp.Join("fb/")));
  ASSERT_FALSE(es);
  // Named as the sysop spells it on this system.
  std::string first = sys::Native(tmp.Join("fb/hdr/fdb5.hdr"));
  EXPECT_EQ(es.error().Text(),
            "open FDB header " + first + ": open " + first + ": no such file or directory");
  EXPECT_TRUE(base::Is(es.error(), sys::ErrNotExist()));
}

// The header alone is enough to list a file: the description comes out empty and the name is the
// short one from the record.
TEST_F(Layouts, MissingTextFileIsNoFailure) {
  ASSERT_TRUE(in.Write());
  ASSERT_TRUE(sys::Remove(in.TxtPath(5)));
  auto es = read(back(in.fileBase + "/"));
  ASSERT_TRUE(es) << es.error().Text();
  EXPECT_EQ((*es)[0].Description(), "");
  EXPECT_EQ((*es)[0].DisplayName(), "ONE.ZIP");
}

TEST(FileDB, ListedRecordsAndTheirNumbers) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddArea({.num = 1, .name = "Mixed", .attrib = 0x08});
  // The records are numbered by their place in the file, counting from 1. Attributes 0x01 and 0x02
  // and the empty name keep a record off the list; 0x08 and 0x20 do not.
  for (auto [name, attrib] :
       std::initializer_list<std::pair<const char*, uint8_t>>{{"A.ZIP", 0},
                                                              {"DELETED.ZIP", 0x01},
                                                              {"C.ZIP", 0},
                                                              {"", 0},
                                                              {"UNLISTED.ZIP", 0x02},
                                                              {"OFFLINE.ZIP", 0x08},
                                                              {"MISSING.ZIP", 0x20}}) {
    in.AddFile(1, {.name = name, .size = 10, .attrib = attrib});
  }
  ASSERT_TRUE(in.Write());
  // A partial record at the end is not a record.
  ASSERT_TRUE(fixture::WriteBytes(in.HdrPath(1), *sys::ReadFile(in.HdrPath(1)) + "123456"));

  const Installation inst = elebbs::FindInstallation(in.sysDir, "", "");
  auto ctx = elebbs::LoadArea(inst, 1);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  const auto& es = ctx->Entries;
  EXPECT_EQ(names(es), (std::vector<std::string>{"A.ZIP", "C.ZIP", "OFFLINE.ZIP", "MISSING.ZIP"}));
  std::vector<int> nums;
  for (const FileEntry& e : es) nums.push_back(e.Hdr.RecordNum);
  // The skipped records still count, so the four listed ones keep 1, 3, 6 and 7 and not 1 to 4.
  EXPECT_EQ(nums, (std::vector<int>{1, 3, 6, 7}));
  const FileEntry& e = es[0];
  EXPECT_EQ(e.ShortName(), "A.ZIP");
  EXPECT_EQ(es.FullPath(e), back(in.AreaDir(1)) + "A.ZIP");
  EXPECT_EQ(e.AreaNum(), 1);
  EXPECT_EQ(es.AreaName(e), "Mixed");
  // This is the attribute byte of the area; the file A.ZIP has 0.
  EXPECT_EQ(e.AreaAttr(), 0x08);
  EXPECT_FALSE(e.Tagged);

  // An empty header file is an empty area, not a failure.
  ASSERT_TRUE(fixture::WriteBytes(in.HdrPath(1), ""));
  auto empty = elebbs::LoadArea(inst, 1);
  ASSERT_TRUE(empty) << empty.error().Text();
  EXPECT_TRUE(empty->Entries.empty());
}

TEST(FileDB, DescriptionAndLongNameOffsets) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddArea({.num = 2, .name = "Offsets"});
  // The first description starts the text file at offset 0.
  in.AddFile(2, {.name = "FIRST.TXT", .description = "Line one\nLine two"});
  in.AddFile(2, {.name = "NODESC.TXT"});                                 // -1
  in.AddFile(2, {.name = "ZERO.TXT", .descPtr = 0});                     // 0 again
  in.AddFile(2, {.name = "PAST.TXT", .descPtr = 1000, .lfnPtr = 1000});  // outside
  in.AddFile(2, {.name = "AT0.TXT", .lfnPtr = 0});                       // 0: no long name
  in.AddFile(2, {.name = "EDGE.TXT", .description = "x"});
  ASSERT_TRUE(in.Write());
  // The size is known only once the text file exists, so the database is written, measured, and
  // written again with the last record pointing at that size.
  std::string txt = *sys::ReadFile(in.TxtPath(2));
  // A description offset equal to the text size is outside the file too.
  in.files[2][5].descPtr = static_cast<int32_t>(txt.size());
  for (auto& f : in.files[2]) f.onDisk = false;
  ASSERT_TRUE(in.Write());

  auto ctx = elebbs::LoadArea(elebbs::FindInstallation(in.sysDir, "", ""), 2);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  const auto& es = ctx->Entries;
  ASSERT_EQ(es.size(), 6u);
  EXPECT_EQ(es[0].Description(), "Line one\nLine two");
  EXPECT_EQ(es[1].Description(), "");
  // Offset 0 is a valid place for a description, so this record shares the first one's text. For a
  // long name 0 means none, which is why AT0.TXT below keeps its short name.
  EXPECT_EQ(es[2].Description(), "Line one\nLine two");
  EXPECT_EQ(es[3].Description(), "");
  EXPECT_EQ(es[3].DisplayName(), "PAST.TXT");
  EXPECT_EQ(es[4].DisplayName(), "AT0.TXT");
  EXPECT_EQ(es[5].Description(), "");
}

TEST(FileDB, LoadAreaCarriesAreaGroupAndFailures) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.fileBase = tmp.Join("fdb");
  // The base is configured without a trailing separator; the installation is expected to carry it
  // with one, and in backslashes.
  in.configPaths = {tmp.Join("fdb")};
  in.AddGroup({.num = 3, .name = "Utilities"});
  in.AddArea({.num = 7, .name = "Archivers", .group = 3});
  in.AddArea({.num = 8, .name = "No database"});
  in.AddFile(7, {.name = "ARJ.EXE", .size = 5});
  ASSERT_TRUE(in.Write());

  const Installation inst = elebbs::FindInstallation(in.sysDir, "", "");
  EXPECT_EQ(inst.FileBase, back(tmp.Join("fdb/")));
  auto ctx = elebbs::LoadArea(inst, 7);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  EXPECT_EQ(ctx->Area.Name, "Archivers");
  EXPECT_EQ(ctx->Group.Name, "Utilities");
  EXPECT_EQ(names(ctx->Entries), std::vector<std::string>{"ARJ.EXE"});

  auto none = elebbs::LoadArea(elebbs::FindInstallation(tmp.Join("nowhere"), "", ""), 7);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "FILES.RA not found in " + sys::Native(tmp.Join("nowhere")));
  // Area 8 is defined but no file was added to it, so it has no header at all. That is a failure,
  // unlike a header of zero bytes, which loads as an empty area.
  auto nodb = elebbs::LoadArea(inst, 8);
  ASSERT_FALSE(nodb);
  EXPECT_TRUE(nodb.error().Text().starts_with("open FDB header ")) << nodb.error().Text();
}

TEST(FileDB, EntryArea) {
  // The first entry carries no area number and takes the fallback 4; the second keeps its own 9.
  elebbs::FileList l = testsupport::MakeList({{}, {.AreaNum = 9}});
  EXPECT_EQ(elebbs::entryArea(l[0], 4), 4);
  EXPECT_EQ(elebbs::entryArea(l[1], 4), 9);
}

}  // namespace
