// The three match tests of the file searches, on entries built in memory.
// ScanFiles, which needs an installation on disk, is tested in scan_test.
#include "elebbs/search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/dates.h"
#include "support/entries.h"
#include "sys/localtime.h"

using namespace elebbs;

namespace {

using testsupport::DosDate;

uint32_t seconds(const sys::CivilTime& c) {
  auto t = sys::FromLocal(c).time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(t).count());
}

FileEntry named(std::string display, std::string shortName = "", std::string description = "") {
  return testsupport::MakeEntry({.ShortName = shortName.empty() ? display : shortName,
                                 .DisplayName = display,
                                 .Description = description});
}

}  // namespace

TEST(MatchDays, WindowAroundMidnight) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const sys::Time justAfterMidnight = sys::FromLocal({2025, 6, 1, 0, 0, 30});
  const sys::Time lastSecond = sys::FromLocal({2025, 6, 1, 23, 59, 59});
  const sys::Time noon = sys::FromLocal({2025, 6, 1, 12, 0, 0});
  const sys::Time beforeNoon = sys::FromLocal({2025, 6, 1, 11, 59, 59});
  struct Case {
    const char* what;
    sys::Time now;
    int days;
    uint32_t fileDate, uploadDate;
    bool want;
  } cases[] = {
      {"today, just after midnight", justAfterMidnight, 1, DosDate(2025, 6, 1), 0, true},
      {"today, last second", lastSecond, 1, DosDate(2025, 6, 1), 0, true},
      {"yesterday", justAfterMidnight, 1, DosDate(2025, 5, 31), 0, false},
      {"yesterday's last second", justAfterMidnight, 1, seconds({2025, 5, 31, 23, 59, 59}), 0,
       false},
      {"today's first second", lastSecond, 1, seconds({2025, 6, 1, 0, 0, 0}), 0, true},
      {"six days back", lastSecond, 7, DosDate(2025, 5, 26), 0, true},
      {"seven days back", justAfterMidnight, 7, DosDate(2025, 5, 25), 0, false},
      {"3649 days back", noon, 3650, DosDate(2015, 6, 5), 0, true},
      {"3650 days back", noon, 3650, DosDate(2015, 6, 4), 0, false},
      {"tomorrow", justAfterMidnight, 1, DosDate(2025, 6, 2), 0, true},
      {"tomorrow, last second", lastSecond, 1, DosDate(2025, 6, 2), 0, true},
      {"day after tomorrow at noon", noon, 1, DosDate(2025, 6, 3), 0, true},
      {"day after tomorrow before noon", beforeNoon, 1, DosDate(2025, 6, 3), 0, false},
      {"no day count", noon, 0, DosDate(2025, 6, 1), 0, false},
      {"negative day count", noon, -1, DosDate(2025, 6, 1), 0, false},
      {"no file date, recent upload", noon, 1, 0, DosDate(2025, 6, 1), true},
      {"undecodable file date, recent upload", noon, 1, 0x0040, DosDate(2025, 6, 1), true},
      {"old file date wins over recent upload", noon, 7, DosDate(2020, 1, 1), DosDate(2025, 6, 1),
       false},
      {"no date at all", noon, 3650, 0, 0, false},
  };
  for (const auto& c : cases) {
    FileEntry e = named("A.ZIP");
    e.Hdr.FileDate = c.fileDate;
    e.Hdr.UploadDate = c.uploadDate;
    EXPECT_EQ(MatchDays(e, c.days, c.now), c.want) << c.what;
  }
}

TEST(MatchKeyword, NamesAndDescription) {
  FileEntry e = named("Info-Zip Tools.txt", "INFOZI~1.TXT",
                      "Unpacks ZIP archives\nfor \xC3\x9C"
                      "BER-users");  // "ÜBER"
  struct Case {
    const char* keyword;
    bool want;
  } cases[] = {
      {"zip", true},
      {"  tools ", true},
      {"infozi~1", true},
      {"archives\nfor", true},
      {"\xC3\xBC"
       "ber",
       true},               // Unicode lower case on both sides
      {"archiver", false},  // header keywords are not searched
      {"rar", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchKeyword(e, c.keyword), c.want) << c.keyword;
}

// The keyword test reads names as UTF-8 and descriptions as the file
// database stores them (CP437, one byte a character), and looks for the
// keyword from its rarest character: it must answer as lower-casing the
// text and finding the lower-cased keyword would, at every place and for
// texts short and long.
TEST(MatchKeyword, AgreesWithLowerCasing) {
  const std::string keywords[] = {"telnet", "t", "ab", "zip!", "x y", "\xC3\xA9t", "K",
                                  "\xE2\x84\xAA",  // the Kelvin sign, which lower-cases to "k"
                                  "\xC3\x89T\xC3\x89", "\xCE\xA3"};  // "ÉTÉ", "Σ"
  std::vector<std::string> texts = {"", "T", "TelNet", "a telnet b", "TELNE",
                                    "\xC3\xA9telnet", "telnetx", "zIp!", "X Y", "xy",
                                    "kit", "\xC3\x89t\xC3\xA9", "\xCF\x83", "\xCE\xA3"};
  // The keyword at every offset of texts around the length where the
  // search turns to memchr.
  for (size_t len : {15u, 16u, 47u, 63u, 64u, 65u, 130u}) {
    for (size_t at = 0; at + 6 <= len; at += 5) {
      std::string h(len, 'e');
      h.replace(at, 6, "TeLnEt");
      texts.push_back(h);
      h.replace(at, 6, "teLnEx");
      texts.push_back(h);
    }
  }
  for (const std::string& k : keywords) {
    const std::string lowerK = base::ToLower(k);
    for (const std::string& t : texts) {
      const bool want = base::ToLower(t).find(lowerK) != std::string::npos;
      EXPECT_EQ(MatchKeyword(named("a.zip", "A.ZIP", t), k), want) << "'" << k << "' in '" << t << "'";
      EXPECT_EQ(MatchKeyword(named(t.empty() ? "a.zip" : t, "A.ZIP"), k), want)
          << "'" << k << "' in the name '" << t << "'";
      EXPECT_EQ(KeywordTest(k)(named("a.zip", "A.ZIP", t)), want) << "'" << k << "' in '" << t << "'";
    }
  }
}

TEST(MatchWild, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool want;
  } cases[] = {
      {"zip", "PKZIP204.EXE", true},
      {"zip", "pkz204.exe", false},
      {"*.zip", "ARC.ZIP", true},
      {"*.zip", "a.b.zip", true},
      {"*.zip", "a.zip.txt", false},
      {"*.zip", "azip", false},
      {"a?c", "abc", true},
      {"a?c", "ABC", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"a?c", "xabc", false},
      {"*", "anything.at.all", true},
      {"*", "", true},
      {"?", "", false},
      {"[ab].txt", "x[AB].txt", true},
      {"[ab].txt", "a.txt", false},
      {"c++", "c++guide.doc", true},
      {"c++", "ccguide.doc", false},
      {"a.c", "abc", false},
      {"(x)|y", "(x)|y", true},
      {"^a$", "^a$", true},
      {"\\d", "\\d", true},
      {"\\d", "7", false},
      {"  *.zip  ", "x.zip", true},
      {"**a", "bba", true},
      {"*a*b?", "xaxxbc", true},
      // "?" is one character, not one byte of its UTF-8 form.
      {"?rger.zip", "\xC3\x84rger.ZIP", true},
      {"\xC3\xA4rger.zip", "\xC3\x84RGER.ZIP", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchWild(named(c.name), c.pattern), c.want) << c.pattern << " ~ " << c.name;
  }
  EXPECT_FALSE(MatchWild(named("a.zip"), ""));
  EXPECT_FALSE(MatchWild(named("a.zip"), "   "));
  // The short name is tried when the display name does not match.
  EXPECT_TRUE(MatchWild(named("Long Name.zip", "LONGNA~1.ZIP"), "*~1.zip"));
}

TEST(MatchWild, AgreesWithTheAnchoredExpression) {
  // The glob stands in for an anchored, case-insensitive regular expression
  // in which "*" is ".*", "?" is "." and everything else is escaped. Compare
  // the two over many short patterns and names made of the characters most
  // likely to differ: wildcards, case pairs and regular-expression syntax.
  const std::string alphabet = "aAbB.*?[]+()\\^$|{}-";
  const std::string nameChars = "aAbB.[]+()\\^$|{}-*?";
  uint32_t state = 12345;
  auto next = [&](size_t n) {
    state = state * 1103515245u + 12345u;
    return static_cast<size_t>((state >> 16) % n);
  };
  auto word = [&](const std::string& from, size_t maxLen) {
    std::string s;
    for (size_t i = next(maxLen + 1); i > 0; --i) s += from[next(from.size())];
    return s;
  };
  for (int round = 0; round < 5000; ++round) {
    std::string p = word(alphabet, 5);
    std::string name = word(nameChars, 6);
    std::string q = p.find_first_of("*?") == std::string::npos ? "*" + p + "*" : p;
    std::string re;
    for (char c : q) {
      if (c == '*') {
        re += ".*";
      } else if (c == '?') {
        re += ".";
      } else if (std::string("\\^$.|+()[]{}").find(c) != std::string::npos) {
        re += '\\';
        re += c;
      } else {
        re += c;
      }
    }
    bool want = std::regex_match(name, std::regex(re, std::regex::icase));
    ASSERT_EQ(ParseGlob(p).Match(name), want) << "pattern \"" << p << "\" name \"" << name << "\"";
  }
}
