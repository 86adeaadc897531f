// The day and wildcard searches' prefilters rule records out (or vouch for
// them) before they are made entries, and the keyword search reads the
// descriptions as stored. Whatever they do, a search must find exactly what
// the plain rule finds on the decoded entries: these tests run each search
// against it over an installation full of the cases where stored bytes and
// decoded text part ways. Some of those cases are file names a Windows file system does not
// hold (a Kelvin sign through the test's narrow file API, a name that ends
// in a space), so these tests run on POSIX only.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/filedb.h"
#include "elebbs/search.h"
#include "support/dates.h"
#include "support/fixture.h"
#include "support/random.h"

using namespace elebbs;

namespace {

using testsupport::DaysAgo;

// A header record and its place in a text file built by hand, for offsets
// that point where the fixture builder would never put them.
struct Handmade {
  fixture::FileSpec file;
  int32_t desc = -1;
  int32_t lfn = 0;
};

class Prefilters : public ::testing::Test {
 protected:
  void SetUp() override {
    in.AddArea({.num = 1, .name = "Uploads"});
    in.AddArea({.num = 2, .name = "Hand made"});
    in.AddArea({.num = 3, .name = "No text file"});
    // Area 4's database is not where the settings say but in the system
    // directory's FileBase; area 5 after it is still read from the file
    // base.
    in.AddArea({.num = 4, .name = "Moved"});
    in.AddArea({.num = 5, .name = "After the move"});
    // Area 6 holds so many records that the bound on all descriptions of
    // one database may cut some, where the prefilter must step aside.
    in.AddArea({.num = 6, .name = "Crowded"});
    // Area 1 through the builder: names and descriptions of every kind.
    auto add = [&](fixture::FileSpec f) { in.AddFile(1, std::move(f)); };
    add({.name = "ONE.ZIP", .size = 1, .fileDate = DaysAgo(1),
         .description = "A telnet client\nfor DOS"});
    add({.name = "TWO.ZIP", .size = 2, .fileDate = DaysAgo(40), .description = "TELNET in capitals"});
    add({.name = "THREE.ZIP", .size = 3, .fileDate = DaysAgo(3),
         .description = "tel\rnet joined by a lone CR"});
    add({.name = "FOUR.ZIP", .size = 4, .description = "tel\r\nnet split over two lines"});
    add({.name = "TELNET.ZIP", .size = 5, .description = "nothing here"});
    add({.name = "SIX.ZIP", .size = 6, .description = "plain", .longName = "My telnet kit.zip"});
    add({.name = "SEVEN.ZIP", .size = 7, .longName = "Tel\rnet in a long name.zip", .onDisk = false});
    // A text long name no longer than the short one loses to the
    // directory when the directory has a match, and wins otherwise.
    add({.name = "EIGHTEEN.ZIP", .size = 8, .longName = "telnet.zip", .diskName = "eighteen.zip"});
    add({.name = "NINETEEN.ZIP", .size = 9, .longName = "telnet.zip", .onDisk = false});
    // Long names found only in the directory, one with a Kelvin sign that
    // lower-cases to an ASCII k.
    add({.name = "TEN.ZIP", .size = 10, .diskName = "ten.zip telnet edition.zip"});
    add({.name = "TK.ZIP", .size = 11, .diskName = "tk.zip \xE2\x84\xAA" "ermit.zip"});
    add({.name = "CP437.ZIP", .size = 12, .fileDate = DaysAgo(0),
         .description = "\xC3\xA9telnet\xC3\xA0 between CP437 letters"});
    add({.name = "GONE.ZIP", .size = 13, .attrib = 0x01, .description = "deleted telnet"});
    add({.name = "SHORT.ZIP", .size = 14, .description = "tiny long name", .longName = " x "});

    // Area 2 by hand: offsets into the middle of other texts, one text
    // read as two entries' descriptions, and an empty name record.
    std::string txt = std::string("\0", 1) + "the telnet kit\r\nline two" + std::string("\0", 1) +
                      "Long telnet name, stored once.zip" + std::string("\0", 1) + "x\rtelnet" +
                      std::string("\0", 1);
    const int32_t kit = 1, mid = 5, after = 12, name = 26, joined = 60;
    // A long name that is blank up to its zero byte is read as a
    // length-prefixed string (a space: 32 bytes, over the zero byte), far
    // from the end of the file; the file ends in a long name without a
    // zero byte.
    const auto pascal = static_cast<int32_t>(txt.size());
    txt += std::string(" \0", 2) + "telnet in a length-prefixed name" + std::string(1100, 'f') +
           std::string("\0", 1);
    const auto ending = static_cast<int32_t>(txt.size());
    txt += "Telnet name without an end.zip";
    std::vector<Handmade> hand = {
        {{.name = "KIT.ZIP", .size = 1}, kit, 0},
        {{.name = "MID.ZIP", .size = 2}, mid, 0},
        {{.name = "AFTER.ZIP", .size = 3}, after, 0},
        {{.name = "NAMED.ZIP", .size = 4}, -1, name},
        {{.name = "BOTH.ZIP", .size = 5}, name, name},
        {{.name = "JOINED.ZIP", .size = 6}, joined, joined},
        {{.name = "", .size = 7}, kit, 0},
        {{.name = "OUTSIDE.ZIP", .size = 8}, 100000, 100000},
        {{.name = "PASCAL.ZIP", .size = 9}, -1, pascal},
        {{.name = "ENDING.ZIP", .size = 10}, ending, ending},
    };
    ASSERT_EQ(txt.substr(kit, 3), "the");
    ASSERT_EQ(txt.substr(name, 4), "Long");
    ASSERT_EQ(txt.substr(joined, 2), "x\r");
    std::string hdr;
    for (const Handmade& h : hand) hdr += fixture::EncodeFilesHdr(h.file, h.desc, h.lfn);

    // Area 3 has headers and no text file, after area 2's text was read.
    in.AddFile(3, {.name = "LONELY.ZIP", .size = 1, .description = "telnet"});
    in.AddFile(4, {.name = "MOVED.ZIP", .size = 1, .description = "a telnet door"});
    in.AddFile(4, {.name = "STAYED.ZIP", .size = 2, .description = "no such word"});
    in.AddFile(5, {.name = "LATER.ZIP", .size = 1, .description = "telnet, later"});
    for (int i = 0; i < 4200; ++i) {
      char crowded[16];
      std::snprintf(crowded, sizeof crowded, "C%05d.ZIP", i);
      in.AddFile(6, {.name = crowded, .size = 1, .fileDate = DaysAgo(i % 50),
                     .description = i % 7 == 0 ? "with telnet" : "without", .onDisk = false});
    }

    // Area 7: descriptions and long names pieced together at random from
    // the keyword's parts in both cases, CRs, CR LFs and LFs, so that the
    // keyword lands at every distance from every kind of line end.
    in.AddArea({.num = 7, .name = "Random"});
    testsupport::Rand rnd(26);
    const char* const pieces[] = {"tel", "net", "TEL", "Net", "\r",  "\r\n", "\n",
                                  "x",   "t",   "telnet", "\r\r", "n", " ",    "T"};
    auto piecedTogether = [&](size_t count) {
      std::string out;
      for (size_t k = 0; k < count; ++k) out += pieces[rnd.Index(std::size(pieces))];
      return out;
    };
    for (int i = 0; i < 300; ++i) {
      char random[16];
      std::snprintf(random, sizeof random, "R%03d.ZIP", i);
      in.AddFile(7, {.name = random, .size = 1, .description = piecedTogether(rnd.Index(40)),
                     .longName = i % 3 == 0 ? piecedTogether(4) + ".zip" : "", .onDisk = false});
    }

    ASSERT_TRUE(in.Write());
    ASSERT_TRUE(fixture::WriteBytes(in.HdrPath(2), hdr));
    ASSERT_TRUE(fixture::WriteBytes(in.TxtPath(2), txt));
    ASSERT_EQ(std::remove(in.TxtPath(3).c_str()), 0);
    const std::string moved = in.sysDir + "/FileBase";
    ASSERT_TRUE(fixture::MakeDirs(moved + "/hdr"));
    ASSERT_TRUE(fixture::MakeDirs(moved + "/txt"));
    ASSERT_EQ(std::rename(in.HdrPath(4).c_str(), (moved + "/hdr/fdb4.hdr").c_str()), 0);
    ASSERT_EQ(std::rename(in.TxtPath(4).c_str(), (moved + "/txt/fdb4.txt").c_str()), 0);

    inst = FindInstallation(in.sysDir, "", "");
    auto loaded = LoadArea(inst, 1);
    ASSERT_TRUE(loaded) << loaded.error().Text();
    here = std::move(*loaded);
  }

  // Every entry found, with what the caller sees of it and its short name.
  std::string scan(const MatchTest& match, Prefilter* pre) {
    std::string s;
    const FileList found = ScanFiles(inst, here, ScopeAll, Access(0), match, pre);
    for (const FileEntry& e : found) {
      s += std::to_string(e.AreaNum()) + ":" + std::to_string(e.Hdr.RecordNum) + " " +
           e.DisplayName() + " [" + e.Description() + "] " + found.FullPath(e) + " " +
           e.ShortName() + "\n";
    }
    return s;
  }

  // The search with its prefilter must give what the match test alone
  // gives.
  void same(const MatchTest& match, Prefilter* pre, const std::string& what) {
    EXPECT_EQ(scan(match, pre), scan(match, nullptr)) << what;
  }

  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
  Installation inst;
  LoadedArea here;
};

// The keyword in the lower-cased decoded names or description: the rule as
// a caller reads it, written the plainest way.
MatchTest lowerCasedFind(std::string word) {
  return [k = base::ToLower(base::TrimSpace(word))](const FileEntry& e) {
    if (k.empty()) return false;
    for (const std::string& t : {e.DisplayName(), e.ShortName(), e.Description()}) {
      if (base::ToLower(t).find(k) != std::string::npos) return true;
    }
    return false;
  };
}

TEST_F(Prefilters, KeywordFindsWhatTheLowerCasedTextHolds) {
  for (const char* word : {"telnet", "TELNET", "  telnet ", "net", "tel net", "kit", "zip", "k",
                           "kermit", "x", "xtel", "\xC3\xA9", "e\xC3\xA9", "long name", "LONELY",
                           ".zip t"}) {
    EXPECT_EQ(scan(KeywordTest(word), nullptr), scan(lowerCasedFind(word), nullptr))
        << "keyword '" << word << "'";
    // The search scans each area's text once; the same test made entry by
    // entry (hidden in a test of another type) must find the same.
    const MatchTest one = KeywordTest(word);
    EXPECT_EQ(scan(one, nullptr), scan([one](const FileEntry& e) { return one(e); }, nullptr))
        << "keyword '" << word << "', one pass against entry by entry";
  }
  // The cases that make the comparison worth having are really there.
  std::string found = scan(KeywordTest("telnet"), nullptr);
  for (const char* want : {"1:3 THREE.ZIP", "1:7 Telnet in a long name.zip", "1:9 telnet.zip",
                           "1:10 ten.zip telnet edition.zip", "1:12 CP437.ZIP", "2:2 MID.ZIP",
                           "2:6 xtelnet", "2:4 Long telnet name", "2:10 Telnet name without an end.zip", "4:1 MOVED.ZIP",
                           "5:1 LATER.ZIP", "6:1 C00000.ZIP", "6:4194 C04193.ZIP"}) {
    EXPECT_NE(found.find(want), std::string::npos) << want << " in\n" << found;
  }
  for (const char* absent : {"1:4 ", "1:8 ", "2:3 ", "1:13 ", "3:"}) {
    EXPECT_EQ(found.find(absent), std::string::npos) << absent << " in\n" << found;
  }
}

TEST_F(Prefilters, DaysAndWildcardsFindWhatTheFullTestFinds) {
  for (int days : {-1, 0, 1, 2, 7, 30, 365}) {
    auto match = [&](const FileEntry& e) { return MatchDays(e, days); };
    auto pre = DaysPrefilter(days);
    same(match, pre.get(), std::to_string(days) + " days");
  }
  for (const char* pattern : {"*telnet*", "T*", "*.zip", "ten", "?K*", "", "  "}) {
    auto match = [&](const FileEntry& e) { return MatchWild(e, pattern); };
    auto pre = WildPrefilter(pattern);
    same(match, pre.get(), std::string("pattern '") + pattern + "'");
  }
}

// Areas are read one after the other into the same buffers: an area whose
// text file is missing must not see the text of the area before it.
TEST_F(Prefilters, NothingCarriesOverFromTheAreaBefore) {
  auto all = [](const FileEntry&) { return true; };
  std::string s = scan(all, nullptr);
  EXPECT_NE(s.find("3:1 LONELY.ZIP []"), std::string::npos) << s;
  s = scan(KeywordTest("lonely"), nullptr);
  EXPECT_NE(s.find("3:1 LONELY.ZIP []"), std::string::npos) << s;
}

}  // namespace
