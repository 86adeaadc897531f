/*
 * Checks the text work on a viewer's command line against literal strings: a template gets its
 * tokens filled, a NetFoss command and its handle switches are recognised, and arguments are put
 * in behind the program or taken off the end. The tests share no state, so they can run in any
 * order.
 */
#include "ui/view.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(View, ExpandTokensInOnePass) {
  struct Case {
    const char* tmpl;
    const char* path;
    const char* want;
  } cases[] = {
      {"type @", "C:\\F\\A.TXT", "type C:\\F\\A.TXT"},
      {"v *N *n *H *h", "p", "v 3 3 1234 1234"},
      {"v @ @", "x*Ny@", "v x*Ny@ x*Ny@"},  // replacement text is not scanned again
      {"v *X **N *", "p", "v *X *3 *"},
      {"", "p", ""},
  };
  // With 3 and 1234 passed, **N gives *3: the first star stays and the second starts the token.
  for (const auto& c : cases) EXPECT_EQ(expandView(c.tmpl, c.path, 3, 1234), c.want) << c.tmpl;
  EXPECT_EQ(expandView("*N", "", -2, 0), "-2");
}

TEST(View, NetFossRules) {
  EXPECT_TRUE(isNetFoss("C:\\NF\\NF.EXE viewer @"));
  EXPECT_TRUE(isNetFoss("call nf.bat x"));
  EXPECT_TRUE(isNetFoss("NetFoss\\x"));
  EXPECT_FALSE(isNetFoss("type @"));
  EXPECT_TRUE(hasHandleToken("nf.exe /N*N /H*H v @"));
  EXPECT_TRUE(hasHandleToken("nf.exe v /hide @"));  // any /h counts
  EXPECT_TRUE(hasHandleToken("nf.exe v *h"));
  EXPECT_FALSE(hasHandleToken("nf.exe v @"));
}

// An unclosed quote does not hold a word together, so the insertion lands at the first space.
TEST(View, InsertAfterFirst) {
  struct Case {
    const char* cl;
    const char* want;
  } cases[] = {
      {"nf.exe viewer.exe F", "nf.exe /N3 /H9 viewer.exe F"},
      {"  nf.exe  ", "nf.exe /N3 /H9"},
      {"", "/N3 /H9"},
      {"\"C:\\Program Files\\nf.exe\" v F", "\"C:\\Program Files\\nf.exe\" /N3 /H9 v F"},
      {"\"C:\\Program Files\\nf.exe\"", "\"C:\\Program Files\\nf.exe\" /N3 /H9"},
      {"\"unclosed a b", "\"unclosed /N3 /H9 a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(insertAfterFirst(c.cl, "/N3 /H9"), c.want) << c.cl;
}

TEST(View, StripTrailingArg) {
  // The /N3 behind the program stays; just the one at the end goes.
  EXPECT_EQ(stripTrailingArg("nf.exe /N3 /H9 v /N3", "/N3"), "nf.exe /N3 /H9 v");
  EXPECT_EQ(stripTrailingArg("nf.exe /N3 /H9 v /n3 ", "/N3"), "nf.exe /N3 /H9 v");  // case ignored
  EXPECT_EQ(stripTrailingArg("nf.exe v/N3", "/N3"), "nf.exe v/N3");  // needs a space before
  EXPECT_EQ(stripTrailingArg("/N3", "/N3"), "/N3");
  EXPECT_EQ(stripTrailingArg(" a b ", ""), "a b");
}

}  // namespace
}  // namespace ui
