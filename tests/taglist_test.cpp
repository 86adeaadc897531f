// The node's tag list: taglist.ra as the BBS reads it back, and the rules
// that tie a tag to a listed file.
#include "elebbs/taglist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/entries.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"
#include "sys/fs.h"

namespace elebbs {
namespace {

using testsupport::ReadAll;
using testsupport::TagFields;
using testsupport::TagListRecord;
using testsupport::TempDir;

// An area of 0 means the entry names none, and the area passed beside it applies. A record number
// of 0 means it has none, and matching goes by name.
FileEntry entry(const std::string& name, uint16_t recordNum, uint16_t area = 0,
                uint8_t attrib = 0) {
  testsupport::EntryFields f{.ShortName = name, .DisplayName = name, .AreaNum = area};
  f.Hdr.RecordNum = recordNum;
  f.Hdr.Attrib = attrib;
  return testsupport::MakeEntry(f);
}

FilesArea areaNum(uint16_t n, uint8_t attrib = 0) {
  FilesArea a;
  a.AreaNum = n;
  a.Attrib = attrib;
  return a;
}

// Offsets in a 50-byte record: the name field takes bytes 0 to 12 (a length byte and 12
// characters), the password's length byte is at 13, and the CDROM byte is at 46.
TEST(TagList, LoadKeepsWholeRecordsAndSaveWritesThemBack) {
  TempDir t;
  // A name field with bytes after the name, a password field with junk after
  // the password, and a CDROM byte of 7.
  std::string nameField = std::string(
                              "\x07"
                              "FOO.ZIP") +
                          "JUNK\xFF";
  // Size and cost are both above 65535, so a field read as 16 bits would show up here.
  TagFields a{.nameField = nameField,
              .password = "pw",
              .attrib = 0x40,
              .area = 3,
              .record = 5,
              .size = 123456,
              .fileDate = 0x5A8C1234,
              .cost = 70000,
              .cdrom = 7,
              .foundFirst = 1,
              .xferTime = 321};
  std::string recA = TagListRecord(a);
  // The length byte at 13 and "pw" at 14 and 15 make 16 the first byte of junk.
  recA.replace(16, 5, "GARBA");  // behind the 2-character password
  std::string recB = TagListRecord({.name = "\x8E"
                                            "BC.TXT",
                                    .area = 9});
  // The last 20 bytes are less than a record and must not become a third tag.
  t.Write("node/taglist.ra", recA + recB + std::string(20, '\x55'));

  auto tags = LoadTagList(t.Join("node"));
  ASSERT_TRUE(tags.has_value()) << tags.error().Text();
  ASSERT_EQ(tags->size(), 2u);
  const TagRecord& g = (*tags)[0];
  EXPECT_EQ(g.Name, "FOO.ZIP");
  // Name stops after the 7 characters that the length byte counts; the raw field keeps the junk
  // behind them too.
  EXPECT_EQ(std::string(g.NameRaw.data(), 13), nameField);
  EXPECT_EQ(g.Password, "pw");
  EXPECT_EQ(g.Attrib, 0x40);
  EXPECT_EQ(g.AreaNum, 3);
  EXPECT_EQ(g.RecordNum, 5);
  EXPECT_EQ(g.Size, 123456u);
  EXPECT_EQ(g.FileDate, 0x5A8C1234u);
  EXPECT_EQ(g.Cost, 70000u);
  EXPECT_TRUE(g.CDROM);
  EXPECT_TRUE(g.FoundFirst);
  EXPECT_EQ(g.XferTime, 321);
  EXPECT_EQ(g.Lfn, "");
  EXPECT_EQ((*tags)[1].Name,
            "\xC3\x84"
            "BC.TXT");

  ASSERT_TRUE(SaveTagList(t.Join("node"), *tags).has_value());
  // The name field byte for byte, the password re-encoded, true as 1, the
  // trailing partial record gone.
  std::string wantA = TagListRecord(a);
  // wantA is built afresh from a, so it has no GARBA in it; only the CDROM byte, loaded as 7, has
  // to be set to its saved form.
  wantA[46] = 1;
  EXPECT_EQ(ReadAll(t.Join("node/taglist.ra")), wantA + recB);
}

TEST(TagList, EmptyNamesDroppedAndOddFiles) {
  TempDir t;
  // The length byte is 0, so the name is empty whatever text follows it.
  std::string empty = TagListRecord({.nameField = std::string("\0README.TXT", 11), .area = 1});
  std::string kept = TagListRecord({.name = "KEEP.ZIP", .area = 1});
  t.Write("n/taglist.ra", empty + kept);
  auto tags = LoadTagList(t.Join("n"));
  ASSERT_TRUE(tags.has_value());
  ASSERT_EQ(tags->size(), 1u);
  EXPECT_EQ((*tags)[0].Name, "KEEP.ZIP");
  ASSERT_TRUE(SaveTagList(t.Join("n"), *tags).has_value());
  EXPECT_EQ(ReadAll(t.Join("n/taglist.ra")), kept);

  // No file is an empty list; a file that cannot be read is an error.
  auto none = LoadTagList(t.Mkdir("fresh"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // A directory in the list's place exists but cannot be read as a file, which must not pass for
  // an empty list.
  t.Mkdir("bad/taglist.ra");
  EXPECT_FALSE(LoadTagList(t.Join("bad")).has_value());
  // More than the tagging limit loads whole.
  std::string many;
  // That is one more than the 100 at which ToggleTag stops adding: the limit binds tagging and not
  // loading.
  for (int k = 0; k < 101; ++k) many += TagListRecord({.name = "F" + std::to_string(k)});
  t.Write("many/taglist.ra", many);
  EXPECT_EQ(LoadTagList(t.Join("many"))->size(), 101u);
}

TEST(TagList, Path) {
  // With no directory there is no separator either, since a leading one would name the root.
  // Otherwise a backslash is added only where it is missing.
  EXPECT_EQ(TagListPath(""), "taglist.ra");
  EXPECT_EQ(TagListPath("C:\\ELE\\NODE1\\"), "C:\\ELE\\NODE1\\taglist.ra");
  EXPECT_EQ(TagListPath("C:\\ELE\\NODE1"), "C:\\ELE\\NODE1\\taglist.ra");
}

TEST(TagList, ToggleAndSave) {
  TempDir t;
  std::string node = t.Mkdir("node");
  FilesArea area = areaNum(3, 0x08);
  std::vector<TagRecord> tags;
  for (const char* n : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
    tags = ToggleTag(tags, entry(n, 0), area);
  }
  // The first toggle takes A.ZIP out, leaving B and C; the second adds it at the end, giving B, C,
  // A.
  tags = ToggleTag(tags, entry("A.ZIP", 0), area);
  tags = ToggleTag(tags, entry("A.ZIP", 0), area);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].Name, "B.ZIP");
  EXPECT_EQ(tags[2].Name, "A.ZIP");
  EXPECT_EQ(tags[2].AreaNum, 3);
  EXPECT_TRUE(tags[2].CDROM);  // the loaded area's attribute: the entry names no area

  ASSERT_TRUE(SaveTagList(node, tags).has_value());
  // Three records of 50 bytes.
  EXPECT_EQ(std::filesystem::file_size(t.Join("node/taglist.ra")), 150u);
  for (const char* n : {"A.ZIP", "B.ZIP", "C.ZIP"}) tags = ToggleTag(tags, entry(n, 0), area);
  EXPECT_TRUE(tags.empty());
  // Saving an empty list leaves a file of 0 bytes; it does not delete the file.
  ASSERT_TRUE(SaveTagList(node, tags).has_value());
  EXPECT_TRUE(std::filesystem::exists(t.Join("node/taglist.ra")));
  EXPECT_EQ(std::filesystem::file_size(t.Join("node/taglist.ra")), 0u);
  // Nothing but the list is left in the node directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(node),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(TagList, ToggleRefusals) {
  FilesArea area = areaNum(2);
  std::vector<TagRecord> tags;
  // The numbers start at 1 because 0 would send the matching to names, where "F1" is a prefix of
  // "F10": the tenth toggle would then remove a tag and not add one.
  for (uint16_t k = 1; k <= 100; ++k)
    tags = ToggleTag(tags, entry("F" + std::to_string(k), k), area);
  ASSERT_EQ(tags.size(), 100u);
  // A full list comes back without the new tag. Removing still works at the limit, and the place
  // it frees can be filled again.
  EXPECT_EQ(ToggleTag(tags, entry("NEW.ZIP", 101), area).size(), 100u);
  auto fewer = ToggleTag(tags, entry("F50", 50), area);
  EXPECT_EQ(fewer.size(), 99u);
  EXPECT_EQ(ToggleTag(fewer, entry("NEW.ZIP", 101), area).back().Name, "NEW.ZIP");

  // Here 0x08 is in the file's own attribute, and such an entry is not tagged. In an area's
  // attribute the same bit stands for CD-ROM.
  FileEntry gone = entry("GONE.ZIP", 7, 0, 0x08);
  EXPECT_TRUE(ToggleTag({}, gone, area).empty());
}

TEST(TagList, ToggleTakesAreaFromEntryWhenItHasOne) {
  // A search result from area 9 (not on CD-ROM) while area 2 (on CD-ROM) is loaded.
  FileEntry e = entry("X.ZIP", 4, 9);
  // The CD-ROM bit belongs to area 2, so it must not be copied into a tag for area 9.
  auto tags = ToggleTag({}, e, areaNum(2, 0x08));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].AreaNum, 9);
  EXPECT_FALSE(tags[0].CDROM);
  // The entry's own area 9 wins over the 2 passed in. The entries below name no area, so for them
  // the passed number decides.
  EXPECT_TRUE(IsTagged(tags, e, 2));
  EXPECT_FALSE(IsTagged(tags, entry("X.ZIP", 4), 2));  // area 2's record 4 is another file
  EXPECT_TRUE(IsTagged(tags, entry("X.ZIP", 4), 9));
}

TEST(TagList, TagFromHdr) {
  FilesHdr h;
  h.Name = "LONGFI~1.ZIP";
  // The length byte 12 and twelve characters fill the 13 bytes exactly, with no padding.
  h.NameRaw = {12, 'L', 'O', 'N', 'G', 'F', 'I', '~', '1', '.', 'Z', 'I', 'P'};
  h.Password = "secret";
  h.Attrib = 0x10;
  h.RecordNum = 12;
  h.Size = 999;
  h.FileDate = 77;
  h.Cost = 65535;
  TagRecord t = TagFromHdr(h, 6, 0x08, "Long file name.zip");
  EXPECT_EQ(t.Name, "LONGFI~1.ZIP");
  EXPECT_EQ(t.NameRaw, h.NameRaw);
  EXPECT_EQ(t.Lfn, "Long file name.zip");
  EXPECT_EQ(t.Password, "secret");
  EXPECT_EQ(t.Attrib, 0x10);
  EXPECT_EQ(t.AreaNum, 6);
  EXPECT_EQ(t.RecordNum, 12);
  EXPECT_EQ(t.Size, 999u);
  EXPECT_EQ(t.FileDate, 77u);
  EXPECT_EQ(t.Cost, 65535u);
  EXPECT_TRUE(t.CDROM);
  // The header has no source for these two, so a new tag starts with them cleared.
  EXPECT_FALSE(t.FoundFirst);
  EXPECT_EQ(t.XferTime, 0);
  // 0xF7 is every bit but 0x08, which shows that no other bit sets the mark.
  EXPECT_FALSE(TagFromHdr(h, 6, 0xF7, "").CDROM);

  // A header whose raw field is empty gets its name encoded.
  FilesHdr bare;
  bare.Name = "\xC3\x84RGER.TXT";
  TagRecord b = TagFromHdr(bare, 1, 0, "");
  // The name is 10 bytes in UTF-8 but 9 in CP437, where the first letter is the single byte 0x8E.
  // The length byte counts the CP437 form, and three NULs fill the field to 13.
  EXPECT_EQ(std::string(b.NameRaw.data(), 13), std::string("\x09\x8ERGER.TXT\0\0\0", 13));
  EXPECT_EQ(encodeTag(b).substr(0, 13), std::string(b.NameRaw.data(), 13));
}

// The area has to agree first. Then record numbers decide if both sides have one, even against the
// names; if not, the names are compared without regard to case, and either may be a prefix of the
// other.
TEST(TagList, Matching) {
  TagRecord loaded;  // as read from the file: no long name
  loaded.Name = "ANYNAME.ZIP";
  loaded.AreaNum = 3;
  loaded.RecordNum = 5;

  TagRecord byName;
  byName.Name = "README";
  byName.AreaNum = 3;

  TagRecord longTag;
  longTag.Name = "README.TXT";
  longTag.AreaNum = 0;

  TagRecord rawOnly;  // Name empty: the raw field stands in
  rawOnly.NameRaw = {6, 'n', 'o', 't', 'e', 's', '.', 0, 0, 0, 0, 0, 0};

  struct Case {
    const char* what;
    const TagRecord& tag;
    FileEntry e;
    uint16_t area;
    bool want;
  } cases[] = {
      {"record number, names differ", loaded, entry("OTHER.ARJ", 5), 3, true},
      {"record number in the wrong area", loaded, entry("ANYNAME.ZIP", 5), 4, false},
      {"entry's own area wins over the loaded one", loaded, entry("X", 5, 3), 4, true},
      {"record numbers differ, names equal", loaded, entry("ANYNAME.ZIP", 6), 3, false},
      {"entry without record number: names", loaded, entry("anyname.zip", 0), 3, true},
      {"tag is a prefix of the entry", byName, entry("README.TXT", 9), 3, true},
      {"entry is a prefix of the tag", longTag, entry("readme", 9), 3, true},
      {"tag without area matches any", longTag, entry("README.TXT", 9, 44), 7, true},
      {"no prefix either way", byName, entry("READ.ME", 9), 3, false},
      {"name from the raw field", rawOnly, entry("NOTES.", 2), 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tagMatches(c.tag, c.e, c.area), c.want) << c.what;
    // A list of one tag must give the same answer as the tag matched alone.
    EXPECT_EQ(IsTagged({c.tag}, c.e, c.area), c.want) << c.what;
  }
}

TEST(TagList, NamesFromEntryAndTag) {
  auto named = [](std::string display, std::string shortName) {
    return testsupport::MakeEntry({.ShortName = shortName, .DisplayName = display});
  };
  // The path is cut after the last separator of either kind, and NULs and blanks come off the
  // ends. Letter case stays as it was.
  EXPECT_EQ(tagFileName(named(std::string("\0 docs/sub\\Long Name.txt \0", 26), "LONGNA~1.TXT")),
            "Long Name.txt");
  EXPECT_EQ(tagFileName(named("", "LONGNA~1.TXT")), "LONGNA~1.TXT");
  // A short name of nothing but blanks counts as no name.
  EXPECT_EQ(tagFileName(named("", "  ")), "");

  // Upper-casing reaches beyond ASCII: C3 A9 becomes C3 89.
  EXPECT_EQ(normalizeName(std::string("\0\0 read\xC3\xA9.txt\t\0", 15)), "READ\xC3\x89.TXT");
  // NULs come off the ends before blanks, and once only, so the NUL laid bare by removing the
  // blank stays.
  EXPECT_EQ(normalizeName(std::string(" \0x", 3)), std::string("\0X", 2));

  // Every entry name is tried: the header's 8.3 name matches a loaded tag
  // even when the entry is listed under its long name.
  TagRecord t;
  t.Name = "LONGNA~1.TXT";
  FileEntry listed = named("Long Name.txt", "LONGNA~1.TXT");
  EXPECT_TRUE(nameMatches(t, listed));
  // A tag made in this session also carries the long name.
  TagRecord fresh;
  // This name matches neither of the entry's, so the long name alone decides the next two checks.
  // An empty one must count as no name, since an empty string is a prefix of everything.
  fresh.Name = "ZZZ";
  fresh.Lfn = "long name.txt";
  EXPECT_TRUE(nameMatches(fresh, listed));
  fresh.Lfn = "";
  EXPECT_FALSE(nameMatches(fresh, listed));
}

// Writes that fail: a plain write leaves half its data behind, an atomic
// one leaves the old file as it was.
class FailingWrites : public sys::FileSystem {
 public:
  explicit FailingWrites(sys::FileSystem& real) : real_(real) {}
  base::Result<sys::FileInfo> Stat(const std::string& p) override { return real_.Stat(p); }
  base::Result<std::string> ReadFile(const std::string& p) override { return real_.ReadFile(p); }
  // If the save went through this call, the half written here would show when the file is compared
  // at the end.
  base::Status WriteFile(const std::string& p, std::string_view data) override {
    (void)real_.WriteFile(p, data.substr(0, data.size() / 2));
    return base::Fail("write " + p + ": no space left on device");
  }
  base::Status WriteFileAtomic(const std::string& p, std::string_view) override {
    return base::Fail("write " + p + ": no space left on device");
  }
  base::Status Remove(const std::string& p) override { return real_.Remove(p); }
  base::Result<std::vector<sys::DirEntry>> ListDir(const std::string& p) override {
    return real_.ListDir(p);
  }

 private:
  // Borrowed, not owned: it must outlive this object.
  sys::FileSystem& real_;
};

TEST(TagList, FailedSaveLeavesOldFile) {
  TempDir t;
  std::string old = TagListRecord({.name = "OLD1.ZIP", .area = 1}) +
                    TagListRecord({.name = "OLD2.ZIP", .area = 1});
  t.Write("node/taglist.ra", old);
  auto tags = LoadTagList(t.Join("node"));
  ASSERT_TRUE(tags.has_value());
  tags->push_back(TagFromHdr(entry("NEW.ZIP", 3).Header(), 1, 0, ""));

  FailingWrites failing(sys::PlatformFS());
  sys::FileSystem* prev = sys::SetFS(&failing);
  base::Status full = SaveTagList(t.Join("node"), *tags);
  base::Status empty = SaveTagList(t.Join("node"), {});
  // The previous file system goes back before any ASSERT, which would leave the test early with
  // the global pointer still set to the local object.
  sys::SetFS(prev);

  ASSERT_FALSE(full.has_value());
  EXPECT_NE(full.error().Text().find("no space left on device"), std::string::npos);
  // Saving no tags is a write as well, so it has to report the failure too.
  EXPECT_FALSE(empty.has_value());
  EXPECT_EQ(ReadAll(t.Join("node/taglist.ra")), old);
}

}  // namespace
}  // namespace elebbs
