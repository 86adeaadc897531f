// The keyword matcher on its own: the scan of a whole text file against
// testing each description cut out of it, and the spans a screen colours.
#include "elebbs/keyword.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/random.h"

using namespace elebbs;

namespace {

std::string withoutCRs(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

// Whatever part of a text file a description is cut from, the scan's hits
// must say what testing the part with its CRs left out says: texts pieced
// together from the keyword's parts in both cases, CRs, zero bytes and
// CP437 letters, long enough to cross many rounds of the scan, and parts
// starting and ending everywhere.
TEST(KeywordMatcher, ScanAgreesWithEachPartTestedAlone) {
  testsupport::Rand rnd(36);
  const char* const pieces[] = {
      "tel",       "net",    "TEL",  "Net", "\r", "\r\n", "\n", "x",
      "t",         "telnet", "\r\r", "n",   " ",  "T",    "",  // "" stands for a zero byte
      "\x82t\x90", "e",      "\xE1", "SS"};
  const char* const keywords[] = {
      "telnet", "t",        "tel net",  "nett", "\xC3\xA9t\xC3\xA9",  // "été"
      "ln",     "e\r",      "\xC3\x9F",                               // "ß"
      "TT",     "ttttttttt"};
  std::vector<KeywordMatcher::Hit> hits;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const size_t count = rnd.Index(120);
    for (size_t k = 0; k < count; ++k) {
      const size_t p = rnd.Index(std::size(pieces));
      text += p == 14 ? std::string("\0", 1) : std::string(pieces[p]);
    }
    for (const char* word : keywords) {
      const KeywordMatcher m(word);
      m.Scan(text, hits);
      for (size_t i = 1; i < hits.size(); ++i) {
        ASSERT_LT(hits[i - 1].Start, hits[i].Start) << word;
        ASSERT_LE(hits[i - 1].End, hits[i].End) << word;
      }
      for (size_t from = 0; from <= text.size(); from += 1 + rnd.Index(7)) {
        for (size_t len = 0; from + len <= text.size(); len += 1 + rnd.Index(29)) {
          size_t i = 0;
          while (i < hits.size() && hits[i].Start < from) ++i;
          const bool scanned = i < hits.size() && hits[i].End <= from + len;
          const std::string part = withoutCRs(std::string_view(text).substr(from, len));
          ASSERT_EQ(scanned, m.InCP437(part)) << "'" << word << "' in part " << from << "+" << len
                                              << " of a text of " << text.size();
        }
      }
    }
  }
}

TEST(KeywordMatcher, Spans) {
  struct Case {
    const char* keyword;
    std::string text;
    std::vector<Span> want;
  };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89 ici", {{0, 5}}},  // "été" in "ÉTÉ ici"
      {"ab", "abab xAB", {{0, 2}, {2, 2}, {6, 2}}},
      {"aa", "aaa", {{0, 2}}},
      {"k",
       "\xE2\x84\xAA"
       "K",
       {{0, 3}, {3, 1}}},  // the Kelvin sign folds to k
      {"  net ", "telnet", {{3, 3}}},
      {"", "telnet", {}},
      {"telnet", "tel", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordSpans(c.keyword, c.text), c.want) << c.keyword;
}

TEST(KeywordMatcher, OneFoldForNamesAndDescriptions) {
  const KeywordMatcher m("\xC3\xA9t\xC3\xA9");  // "été"
  EXPECT_TRUE(m.In("\xC3\x89T\xC3\x89 ici"));
  EXPECT_TRUE(m.InCP437("\x90T\x90 ici"));  // CP437 É T É
  EXPECT_FALSE(m.InCP437("ETE ici"));
  // The Kelvin sign folds to k, which CP437 spells; the euro sign it does
  // not spell at all.
  EXPECT_TRUE(KeywordMatcher("\xE2\x84\xAA").InCP437("kit"));
  EXPECT_FALSE(KeywordMatcher("\xE2\x82\xAC").InCP437("?"));
  EXPECT_TRUE(KeywordMatcher("\xE2\x82\xAC").In("1 \xE2\x82\xAC"));
}
