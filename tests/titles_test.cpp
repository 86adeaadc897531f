// The list's title fitted to the list column: what gives way first, in the
// cases a whole door does not reach easily (the narrowest column with the
// longest scope, count and order; names in national letters).
#include "ui/titles.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Titles, WhatGivesWayFirst) {
  struct Case {
    TitleParts parts;
    int width;
    std::string want;
  } cases[] = {
      // A title that fits is left as it is, listing or area; 29 characters
      // still fit, the frame dropping the space after them.
      {{.listing = "New 7 days / Group (12)"}, 30, " New 7 days / Group (12) "},
      {{.listing = "New since 12-08-26 / Area (1)"}, 30, " New since 12-08-26 / Area (1) "},
      {{.group = "DOS", .area = "Utilities", .order = "by name"}, 30, " DOS / Utilities, by name "},
      {{.areaNum = 12, .order = "newest"}, 30, " Area 12, newest "},
      // The area's own title in its stored order is the frame's to cut.
      {{.group = "A long group name", .area = "and a long area name"},
       30,
       " A long group name / and a long area name "},
      // The words give way, never the scope and count: the date loses its
      // year, then goes whole; a count of days goes whole.
      {{.listing = "New since 12-08-26 / Group (12)"}, 30, " New since 12-08 / Group (12) "},
      {{.listing = "New since 12-08-26 / Group (12)", .order = "by name"},
       30,
       " New / Group (12), by name "},
      {{.listing = "New 30 days (no last call) / Group (655)", .order = "most DLs"},
       30,
       " New / Group (655), most DLs "},
      {{.listing = "Wild *.ZIP;*.ARJ;*.LZH / All (3)"}, 30, " Wild *.ZIP;*.ARJ;*. / All (3) "},
      // Characters, not bytes: the frame shows one cell for each.
      {{.group = "Spiele", .area = "Übersetzungen für Ältere", .order = "largest"},
       30,
       " Übersetzungen für Äl, largest "},
      // With no room for a word the scope and count stand alone, and first.
      {{.listing = "Key x / Group (65535)", .order = "most DLs"}, 20, " Group (65535), most "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitTitle(c.parts, c.width), c.want) << c.want;
  }
}

}  // namespace
}  // namespace ui
