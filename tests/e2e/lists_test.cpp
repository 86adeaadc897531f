// The caller's lists through the real door: O's orders over an area and a
// listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dates.h"
#include "support/doorscreen.h"

namespace {

using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr std::string_view kDown = "\x1b[B";

// The names in the list column, top down, as far as there are any.
std::vector<std::string> listed(const VtScreen& s, int count) {
  std::vector<std::string> out;
  for (int row = 2; row < 2 + count; ++row) {
    std::string t = s.Text(row, 4, 31);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}

// Area 3 with files alike in each order somewhere: the display name (the
// long name where there is one) is what the name order reads.
void orderedArea(DoorScreen& d) {
  d.bbs.AddArea({.num = 3, .name = "Mixed"});
  struct Row {
    const char* name;
    const char* longName;
    int64_t daysAgo;
    uint32_t size;
    uint16_t dls;
  } rows[] = {
      {"CHARLIE.ZIP", "", 5, 300, 2},
      {"ZULU.ZIP", "alpha long name.zip", 1, 100, 9},
      {"BRAVO.ZIP", "", 5, 300, 0},
      {"DELTA.ZIP", "", 30, 100, 9},
      {"ECHO.ZIP", "Alpha Long Name.zip", 1, 50, 2},
  };
  for (const Row& r : rows) {
    d.bbs.AddFile(3, {.name = r.name,
                      .size = r.size,
                      .uploadDate = DaysAgo(r.daysAgo),
                      .timesDL = r.dls,
                      .description = std::string("About ") + r.name,
                      .longName = r.longName});
  }
  d.CallerIn(3);
}

TEST(Lists, OSortsStablyAndKeepsTheBar) {
  DoorScreen d;
  orderedArea(d);
  ASSERT_TRUE(d.Start());
  d.Send(kDown);  // alpha long name.zip, second as stored
  ASSERT_TRUE(d.WaitFor([](const VtScreen& v) { return v.Text(2, 33, 46) == "About ZULU.ZIP"; }));
  struct Step {
    const char* title;
    std::vector<std::string> names;
  } steps[] = {
      {" Mixed, by name ",
       {"alpha long name.zip", "Alpha Long Name.zip", "BRAVO.ZIP", "CHARLIE.ZIP", "DELTA.ZIP"}},
      {" Mixed, newest first ",
       {"alpha long name.zip", "Alpha Long Name.zip", "CHARLIE.ZIP", "BRAVO.ZIP", "DELTA.ZIP"}},
      {" Mixed, largest first ",
       {"CHARLIE.ZIP", "BRAVO.ZIP", "alpha long name.zip", "DELTA.ZIP", "Alpha Long Name.zip"}},
      {" Mixed, most downloaded ",
       {"alpha long name.zip", "DELTA.ZIP", "CHARLIE.ZIP", "Alpha Long Name.zip", "BRAVO.ZIP"}},
      {" Mixed ",
       {"CHARLIE.ZIP", "alpha long name.zip", "BRAVO.ZIP", "DELTA.ZIP", "Alpha Long Name.zip"}},
  };
  for (const Step& s : steps) {
    d.Send("o");
    ASSERT_TRUE(d.WaitFor([&](const VtScreen& v) {
      return v.Row(1).find(s.title) != std::string::npos;
    })) << s.title
        << "\n"
        << d.screen.Row(1);
    d.Settle();
    EXPECT_EQ(listed(d.screen, 5), s.names) << s.title;
    // The bar stayed on the file: its description is the one shown.
    EXPECT_EQ(d.screen.Text(2, 33, 46), "About ZULU.ZIP") << s.title;
  }
}

TEST(Lists, AListingTakesTheOrderAndTheAreaComesBackInIt) {
  DoorScreen d;
  orderedArea(d);
  ASSERT_TRUE(d.Start());
  d.Send("ooo");  // largest first
  ASSERT_TRUE(d.WaitText("largest first"));
  d.Send("kZIP\rA");
  ASSERT_TRUE(d.WaitText("Key ZIP"));
  d.Settle();
  EXPECT_NE(d.screen.Row(1).find("largest first"), std::string::npos) << d.screen.Row(1);
  EXPECT_EQ(listed(d.screen, 5),
            (std::vector<std::string>{"CHARLIE.ZIP", "BRAVO.ZIP", "alpha long name.zip",
                                      "DELTA.ZIP", "Alpha Long Name.zip"}));
  d.Send("o");  // most downloaded, in the listing
  ASSERT_TRUE(d.WaitText("most downloaded"));
  d.Send("q");
  ASSERT_TRUE(d.WaitText(" Mixed, most downloaded "));
  d.Settle();
  EXPECT_EQ(listed(d.screen, 2), (std::vector<std::string>{"alpha long name.zip", "DELTA.ZIP"}));
}

}  // namespace
