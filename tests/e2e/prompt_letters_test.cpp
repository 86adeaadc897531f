// The keyword and wildcard prompts keep the letters a caller types beyond
// ASCII: CP437 bytes from a remote caller's terminal, UTF-8 from a sysop's
// console in a UTF-8 locale. The searches then match them ignoring case.
#include <gtest/gtest.h>

#include "support/doorscreen.h"

namespace {

using testsupport::DoorScreen;
using testsupport::VtScreen;

void install(DoorScreen& d) {
  d.bbs.AddArea({.num = 1, .name = "Mixed"});
  d.bbs.AddFile(1, {.name = "CAFE.ZIP", .size = 1, .description = "Caf\u00e9 au lait"});
  d.bbs.AddFile(1, {.name = "MUNICH.ZIP", .size = 1, .description = "M\u00fcnchen guide"});
  d.bbs.AddFile(1, {.name = "RESUME.TXT",
                    .size = 1,
                    .description = "A letter",
                    .longName = "r\u00e9sum\u00e9.txt",
                    .onDisk = false});
  d.bbs.AddFile(1, {.name = "PLAIN.ZIP", .size = 1, .description = "Nothing else"});
  d.CallerIn(1);
}

bool countersAre(DoorScreen& d, const std::string& want) {
  return d.WaitFor([&](const VtScreen&) { return d.Counters() == want; });
}

TEST(PromptLetters, RemoteCallerTypesCP437) {
  struct Case {
    const char* name;
    const char* keys;  // after the command letter, up to Enter
    const char* title;
    const char* found;  // counters of the listing
  } cases[] = {
      // é twice and a backspace: the whole letter goes.
      {"keyword", "Kcaf\x82\x82\x08", "Key caf\u00e9 / Area (1)", "1/1 P1/1 T:0"},
      {"keyword in other case", "KM\x9aN", "Key M\u00dcN / Area (1)", "1/1 P1/1 T:0"},
      {"wildcard", "W*\x90*", "Wild *\u00c9* / Area (1)", "1/1 P1/1 T:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    install(d);
    ASSERT_TRUE(d.Start());
    d.Send(c.keys);
    d.Send("\r");
    d.Send("A");
    ASSERT_TRUE(d.WaitText(c.title)) << d.screen.Dump();
    EXPECT_TRUE(countersAre(d, c.found)) << d.Counters();
  }
}

TEST(PromptLetters, LocalConsoleTypesUTF8) {
  DoorScreen d;
  install(d);
  d.opt.link = doorproc::Link::Terminal;
  d.opt.args = {"-local"};
  d.opt.env = {"LC_ALL=C.UTF-8"};
  // The frame comes as UTF-8 here, not the CP437 the screen reader takes:
  // the bytes are read instead.
  ASSERT_TRUE(d.bbs.Write());
  auto door = doorproc::Door::Start(d.opt);
  ASSERT_TRUE(door) << door.error().Text();
  auto& p = **door;
  ASSERT_TRUE(p.WaitFor("1/4 P1/1 T:0", std::chrono::seconds(15))) << p.Received();
  ASSERT_TRUE(p.Send("K"));
  ASSERT_TRUE(p.WaitFor("Keyword (name/desc): ", std::chrono::seconds(15)));
  ASSERT_TRUE(p.Send("CAF\xC3\x89\r"));
  ASSERT_TRUE(p.WaitFor("Scope:", std::chrono::seconds(15)));
  ASSERT_TRUE(p.Send("A"));
  EXPECT_TRUE(p.WaitFor("Key CAF\xC3\x89 / Area (1)", std::chrono::seconds(15))) << p.Received();
  EXPECT_TRUE(p.WaitFor("1/1 P1/1 T:0", std::chrono::seconds(15)));
}

}  // namespace
