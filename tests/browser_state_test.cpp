// The browser's state between keys: the tagged marks after a toggle (which
// re-tests only the entries the changed tag can match) and the area's list
// moving aside for a listing and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elebbs/filedb.h"
#include "elebbs/taglist.h"
#include "support/fixture.h"
#include "ui/app.h"

namespace {

using elebbs::FileEntry;

elebbs::EntryFields entry(std::string name, uint16_t area, uint16_t record,
                          std::string display = "") {
  elebbs::EntryFields e{.ShortName = name,
                        .DisplayName = display.empty() ? name : display,
                        .AreaNum = area};
  e.Hdr.RecordNum = record;
  e.Hdr.Size = 100u + record;
  return e;
}

std::string marks(const ui::App& app) {
  std::string s;
  for (const FileEntry& e : app.ctx->Entries) s += e.Tagged ? 'T' : '.';
  return s;
}

// Every entry's mark as a full test against every tag gives it.
std::string recomputed(const ui::App& app) {
  std::string s;
  for (const FileEntry& e : app.ctx->Entries)
    s += elebbs::IsTagged(app.tags, e, app.ctx->Area.AreaNum) ? 'T' : '.';
  return s;
}

TEST(BrowserState, ToggleMarksAsAFullRecountWould) {
  fixture::TempDir tmp;
  elebbs::AreaContext ctx;
  ctx.Area.AreaNum = 1;
  // Tags loaded from the BBS may name a file only (no area, no record), and
  // then match every entry whose name begins like theirs, in any area.
  ctx.Entries = {entry("A.ZIP", 1, 1), entry("A.ZIP", 1, 2, "A.ZIP long name.zip"),
                 entry("B.ZIP", 2, 3), entry("A.ZIP", 2, 1), entry("C.ZIP", 0, 4),
                 entry("AB.ZIP", 1, 5)};
  ui::App app;
  app.ctx = &ctx;
  app.nodePath = tmp.path();
  // An entry two tags match stays marked when one of them goes.
  elebbs::TagRecord byName;
  byName.Name = "A.ZIP";
  elebbs::TagRecord byRecord = elebbs::TagFromHdr(ctx.Entries[0].Header(), 1, 0, "A.ZIP");
  app.tags = {byName, byRecord};
  app.syncTags();
  ASSERT_EQ(marks(app), recomputed(app));
  ASSERT_EQ(marks(app), "TT.T..");

  // Toggling in an order that adds and removes tags of every kind.
  for (int sel : {3, 2, 0, 0, 4, 1, 3, 5, 2, 1, 3, 4, 5}) {
    app.sel = sel;
    app.toggle();
    EXPECT_EQ(marks(app), recomputed(app)) << "after toggling entry " << sel;
  }
}

TEST(BrowserState, ListingTakesTheAreaListAsideAndGivesItBack) {
  elebbs::AreaContext ctx;
  ctx.Area.AreaNum = 1;
  ctx.Entries = {entry("A.ZIP", 1, 1), entry("B.ZIP", 1, 2), entry("C.ZIP", 1, 3)};
  ui::App app;
  app.ctx = &ctx;
  app.syncTags();
  app.sel = 2;

  app.applyListing("Key b / All (1)", {entry("B.ZIP", 1, 2)});
  ASSERT_EQ(ctx.Entries.size(), 1u);
  EXPECT_EQ(app.sel, 0);
  // A search inside a listing replaces the listing; the area stays aside.
  app.applyListing("Key c / All (2)", {entry("C.ZIP", 1, 3), entry("D.ZIP", 2, 1)});
  ASSERT_EQ(ctx.Entries.size(), 2u);

  elebbs::TagRecord tag;
  tag.Name = "B.ZIP";
  app.tags = {tag};
  app.restoreArea();
  EXPECT_TRUE(app.listing.empty());
  EXPECT_EQ(app.sel, 0);
  ASSERT_EQ(ctx.Entries.size(), 3u);
  EXPECT_EQ(ctx.Entries[0].ShortName(), "A.ZIP");
  EXPECT_EQ(ctx.Entries[2].ShortName(), "C.ZIP");
  // The marks are those of the tags as they are now.
  EXPECT_EQ(marks(app), ".T.");
  // Putting the area back when it is already on screen changes nothing.
  app.restoreArea();
  EXPECT_EQ(ctx.Entries.size(), 3u);
}

}  // namespace
