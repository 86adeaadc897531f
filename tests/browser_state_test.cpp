// The browser's state between keys, without a link or a screen: the bar's
// moves, the tagged marks after a toggle (which re-tests only the entries
// the changed tag can match), the toggles refused, and the area's list
// moving aside for a listing and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "elebbs/filedb.h"
#include "elebbs/taglist.h"
#include "support/entries.h"
#include "support/tempdir.h"
#include "ui/browser.h"

namespace {

using elebbs::FileEntry;

testsupport::EntryFields entry(std::string name, uint16_t area, uint16_t record,
                          std::string display = "") {
  testsupport::EntryFields e{
      .ShortName = name, .DisplayName = display.empty() ? name : display, .AreaNum = area};
  e.Hdr.RecordNum = record;
  e.Hdr.Size = 100u + record;
  return e;
}

std::string marks(const ui::Browser& b) {
  std::string s;
  for (const FileEntry& e : b.List()) s += e.Tagged ? 'T' : '.';
  return s;
}

// Every entry's mark as a full test against every tag gives it.
std::string recomputed(const ui::Browser& b) {
  std::string s;
  for (const FileEntry& e : b.List())
    s += elebbs::IsTagged(b.Tags(), e, b.Area()->Area.AreaNum) ? 'T' : '.';
  return s;
}

TEST(BrowserState, ToggleMarksAsAFullRecountWould) {
  testsupport::TempDir tmp;
  elebbs::LoadedArea ctx;
  ctx.Area.AreaNum = 1;
  // Tags loaded from the BBS may name a file only (no area, no record), and
  // then match every entry whose name begins like theirs, in any area.
  ctx.Entries = testsupport::MakeList(
      {entry("A.ZIP", 1, 1), entry("A.ZIP", 1, 2, "A.ZIP long name.zip"), entry("B.ZIP", 2, 3),
       entry("A.ZIP", 2, 1), entry("C.ZIP", 0, 4), entry("AB.ZIP", 1, 5)});
  // An entry two tags match stays marked when one of them goes.
  elebbs::TagRecord byName;
  byName.Name = "A.ZIP";
  elebbs::TagRecord byRecord = elebbs::TagFromHdr(ctx.Entries[0].Header(), 1, 0, "A.ZIP");
  ui::Browser b(nullptr, &ctx, {byName, byRecord}, tmp.path());
  b.SyncTags();
  ASSERT_EQ(marks(b), recomputed(b));
  ASSERT_EQ(marks(b), "TT.T..");

  // Toggling in an order that adds and removes tags of every kind.
  for (int sel : {3, 2, 0, 0, 4, 1, 3, 5, 2, 1, 3, 4, 5}) {
    b.Select(sel);
    b.Toggle();
    EXPECT_EQ(marks(b), recomputed(b)) << "after toggling entry " << sel;
  }
}

TEST(BrowserState, ListingTakesTheAreaListAsideAndGivesItBack) {
  elebbs::LoadedArea ctx;
  ctx.Area.AreaNum = 1;
  ctx.Entries =
      testsupport::MakeList({entry("A.ZIP", 1, 1), entry("B.ZIP", 1, 2), entry("C.ZIP", 1, 3)});
  // The tag is known from the start, but no mark is set until the area
  // comes back: the marks then can only come from RestoreArea.
  elebbs::TagRecord tag;
  tag.Name = "B.ZIP";
  ui::Browser b(nullptr, &ctx, {tag});
  b.Select(2);

  b.ShowListing("Key b / All (1)", testsupport::MakeList({entry("B.ZIP", 1, 2)}), "b", {});
  ASSERT_EQ(b.List().size(), 1u);
  EXPECT_EQ(b.Sel(), 0);
  EXPECT_EQ(b.Keyword(), "b");
  // A search inside a listing replaces the listing; the area stays aside,
  // untouched.
  b.ShowListing("Key c / All (2)",
                testsupport::MakeList({entry("C.ZIP", 1, 3), entry("D.ZIP", 2, 1)}), "c", {});
  ASSERT_EQ(b.List().size(), 2u);
  EXPECT_EQ(b.List()[1].ShortName(), "D.ZIP");
  ASSERT_EQ(ctx.Entries.size(), 3u);

  ASSERT_EQ(marks(b), "..");
  b.RestoreArea({});
  EXPECT_TRUE(b.Title().empty());
  EXPECT_TRUE(b.Keyword().empty());
  EXPECT_EQ(b.Sel(), 0);
  ASSERT_EQ(ctx.Entries.size(), 3u);
  EXPECT_EQ(ctx.Entries[0].ShortName(), "A.ZIP");
  EXPECT_EQ(ctx.Entries[2].ShortName(), "C.ZIP");
  // The marks are those of the tags as they are now.
  EXPECT_EQ(marks(b), ".T.");
  // Putting the area back when it is already on screen changes nothing.
  b.RestoreArea({});
  EXPECT_EQ(ctx.Entries.size(), 3u);
}

TEST(BrowserState, TheBarWrapsAroundTheList) {
  elebbs::LoadedArea ctx;
  for (uint16_t i = 1; i <= 45; ++i) testsupport::Add(ctx.Entries, entry("F.ZIP", 1, i));  // 21 + 21 + 3
  struct Case {
    int from;
    void (*op)(ui::Browser&);
    int want;
  } cases[] = {
      {5, [](ui::Browser& b) { b.Move(+1); }, 6},    {44, [](ui::Browser& b) { b.Move(+1); }, 0},
      {0, [](ui::Browser& b) { b.Move(-1); }, 44},   {5, [](ui::Browser& b) { b.Page(+1); }, 21},
      {30, [](ui::Browser& b) { b.Page(+1); }, 42},  {44, [](ui::Browser& b) { b.Page(+1); }, 0},
      {0, [](ui::Browser& b) { b.Page(-1); }, 42},   {25, [](ui::Browser& b) { b.Page(-1); }, 0},
      {7, [](ui::Browser& b) { b.Last(); }, 44},     {44, [](ui::Browser& b) { b.First(); }, 0},
      {0, [](ui::Browser& b) { b.Select(99); }, 44}, {5, [](ui::Browser& b) { b.Select(-5); }, 0},
  };
  for (const Case& c : cases) {
    ui::Browser b(nullptr, &ctx);
    b.Select(c.from);
    c.op(b);
    EXPECT_EQ(b.Sel(), c.want) << "from " << c.from;
    EXPECT_EQ(b.CurPage(), c.want / ui::kPageSize);
  }
  EXPECT_EQ(ui::Browser(nullptr, &ctx).PageCount(), 3);

  // An empty list has no bar to move and nothing to tag.
  elebbs::LoadedArea none;
  ui::Browser b(nullptr, &none);
  b.Move(+1);
  b.Page(-1);
  b.Last();
  b.Select(3);
  EXPECT_EQ(b.Sel(), 0);
  EXPECT_EQ(b.Current(), nullptr);
  EXPECT_FALSE(b.Toggle().changed);
}

// A refused toggle changes neither the tags nor the tag list on disk, and
// says why in the caller's words.
TEST(BrowserState, RefusedTogglesChangeNothing) {
  testsupport::TempDir tmp;
  elebbs::LoadedArea ctx;
  ctx.Area.AreaNum = 1;
  ctx.Entries = testsupport::MakeList({entry("OFF.ZIP", 1, 1), entry("NODL.ZIP", 1, 2), entry("OK.ZIP", 1, 3)});
  ctx.Entries[0].Hdr.Attrib = 0x20;
  ctx.Entries[1].NoDownload = true;
  const std::string node = tmp.path() + "/node";
  ASSERT_TRUE(std::filesystem::create_directory(node));
  ui::Browser b(nullptr, &ctx, {}, node);

  b.Select(0);
  EXPECT_EQ(b.Toggle().refusal, "File is offline");
  b.Select(1);
  EXPECT_EQ(b.Toggle().refusal, "No download access to this area");
  EXPECT_TRUE(b.Tags().empty());
  EXPECT_FALSE(std::filesystem::exists(node + "/taglist.ra"));

  // A list the disk would not take is no toggle either: the node
  // directory is gone for a moment.
  ASSERT_TRUE(std::filesystem::remove(node));
  b.Select(2);
  ui::Toggled t = b.Toggle();
  EXPECT_FALSE(t.changed);
  EXPECT_TRUE(t.refusal.starts_with("Tag list not saved: ")) << t.refusal;
  EXPECT_TRUE(b.Tags().empty());
  EXPECT_FALSE(ctx.Entries[2].Tagged);

  ASSERT_TRUE(std::filesystem::create_directory(node));
  t = b.Toggle();
  EXPECT_TRUE(t.changed);
  EXPECT_TRUE(t.refusal.empty());
  EXPECT_TRUE(ctx.Entries[2].Tagged);
  EXPECT_EQ(b.TagCount(), 1);
  EXPECT_EQ(b.TagBytes(), 103u);
}

}  // namespace

namespace {

std::string names(const ui::Browser& b) {
  std::string s;
  for (int i = 0; i < b.Count(); ++i) s += (s.empty() ? "" : " ") + b.Shown(i).Name();
  return s;
}

}  // namespace

// O steps through the orders and back; every sort keeps ties in the stored
// order, whatever order the list was in before, and the bar and the tags
// stay with their files.
TEST(BrowserState, OrdersAreStableAndKeepTheBarAndTags) {
  elebbs::LoadedArea ctx;
  ctx.Area.AreaNum = 1;
  struct Row {
    const char* shortName;
    const char* display;
    uint32_t uploaded;  // YYYYMMDD
    uint32_t size;
    uint16_t dls;
  } rows[] = {
      {"C.ZIP", "c.zip", 20240105, 300, 2},
      {"B.ZIP", "Beta long.zip", 20240110, 100, 9},
      {"A.ZIP", "", 20240105, 300, 0},
      {"D.ZIP", "b.zip", 20230101, 100, 9},
      {"E.ZIP", "beta LONG.zip", 20240110, 50, 2},
  };
  for (const Row& r : rows) {
    testsupport::EntryFields f = entry(r.shortName, 1, 1, r.display);
    f.Hdr.UploadDate = r.uploaded;
    f.Hdr.Size = r.size;
    f.Hdr.TimesDL = r.dls;
    testsupport::Add(ctx.Entries, f);
  }
  ctx.Entries[1].Tagged = true;
  const sys::Time now = sys::Clock::from_time_t(1767225600);  // 2026-01-01
  ui::Browser b(nullptr, &ctx);
  b.Select(1);  // Beta long.zip

  struct Step {
    ui::Order order;
    const char* want;
  } steps[] = {
      {ui::Order::Name, "A.ZIP b.zip Beta long.zip beta LONG.zip c.zip"},
      {ui::Order::Newest, "Beta long.zip beta LONG.zip c.zip A.ZIP b.zip"},
      {ui::Order::Largest, "c.zip A.ZIP Beta long.zip b.zip beta LONG.zip"},
      {ui::Order::MostDownloaded, "Beta long.zip b.zip c.zip beta LONG.zip A.ZIP"},
      {ui::Order::Stored, "c.zip Beta long.zip A.ZIP b.zip beta LONG.zip"},
  };
  for (const Step& s : steps) {
    b.NextOrder(now);
    EXPECT_EQ(b.Order(), s.order);
    EXPECT_EQ(names(b), s.want) << ui::OrderLabel(s.order);
    ASSERT_NE(b.Current(), nullptr);
    EXPECT_EQ(b.Current()->Name(), "Beta long.zip");
    EXPECT_TRUE(b.Current()->Tagged);
    EXPECT_EQ(std::count_if(ctx.Entries.begin(), ctx.Entries.end(),
                            [](const FileEntry& e) { return e.Tagged; }),
              1);
  }
  EXPECT_TRUE(b.View().empty());

  // A listing comes in the chosen order, from the top; the area waits in
  // its stored order and comes back in the chosen one.
  b.Arrange(ui::Order::Largest, now);
  b.ShowListing("Key x / All (2)",
                testsupport::MakeList({entry("S.ZIP", 1, 1), entry("L.ZIP", 1, 2)}), {}, now);
  EXPECT_EQ(names(b), "L.ZIP S.ZIP");
  EXPECT_EQ(b.Sel(), 0);
  b.RestoreArea(now);
  EXPECT_EQ(names(b), "c.zip A.ZIP Beta long.zip b.zip beta LONG.zip");
  EXPECT_EQ(b.At(0), 0u);
  EXPECT_EQ(b.At(1), 2u);
  // The list itself never moved: the order is a view over it.
  EXPECT_EQ(ctx.Entries[0].Name(), "c.zip");
  EXPECT_EQ(ctx.Entries[1].Name(), "Beta long.zip");
}

// The name order ignores letter case as the keyword search does, accented
// letters included: "Été" and "été" are alike, so the rest of the name
// decides.
TEST(BrowserState, TheNameOrderFoldsCaseAsTheSearchDoes) {
  elebbs::LoadedArea ctx;
  ctx.Area.AreaNum = 1;
  testsupport::Add(ctx.Entries, entry("C.ZIP", 1, 1, "\xC3\x89t\xC3\xA9 b.zip"));  // Été b
  testsupport::Add(ctx.Entries, entry("B.ZIP", 1, 2, "zeta.zip"));
  testsupport::Add(ctx.Entries, entry("A.ZIP", 1, 3, "\xC3\xA9t\xC3\xA9 a.zip"));  // été a
  ui::Browser b(nullptr, &ctx);
  b.Arrange(ui::Order::Name, sys::Clock::from_time_t(1767225600));
  EXPECT_EQ(names(b), "zeta.zip \xC3\xA9t\xC3\xA9 a.zip \xC3\x89t\xC3\xA9 b.zip");
}
