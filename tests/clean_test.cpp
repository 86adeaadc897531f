/*
 * Runs two text cleaners over tables of input and expected output. Both drop whole escape
 * sequences and turn other control characters into spaces. The line cleaner also expands tabs and
 * yields UTF-8, reading its input as UTF-8 or CP437 according to a decision made beforehand on the
 * whole text.
 */
#include "base/clean.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Clean, ControlAndEscapes) {
  // Octal escapes stand where a hex digit follows: in "\x1bcy" the c would join the escape. A
  // sequence cut off by the end of the text takes everything after its ESC with it, while an ESC
  // that starts no sequence becomes one space.
  struct Case {
    const char* in;
    bool keepLF;
    const char* want;
  } cases[] = {
      {"plain text", false, "plain text"},
      {"a\x1b[1;31mred\x1b[0m b", false, "ared b"},
      {"x\x1b[2J\x1b[Hy", false, "xy"},
      {"tab\there", false, "tab here"},
      {"one\ntwo", true, "one\ntwo"},
      {"one\ntwo", false, "one two"},
      {"bell\x07 del\x7f", false, "bell  del "},
      {"lone \x1b esc", false, "lone   esc"},
      {"cut \x1b[12;", false, "cut "},
      {"a\x1b]0;owned\007b \x1b]2;t\x1b\\c", false, "ab c"},  // titles, either terminator
      {"x\033cy\x1b(Bz\0337w", false, "xyzw"},                // reset, charset, save
      {"\x1bPq#0;2\x1b\\after", false, "after"},              // device control string
      {"open \x1b]0;never ends", false, "open "},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},  // UTF-8 letters untouched
  };
  for (const auto& c : cases) EXPECT_EQ(base::cleanText(c.in, c.keepLF), c.want) << c.in;
}

// Each case is a whole output: one character set for all of it.
TEST(Clean, OutputLines) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    // A std::string, because one case holds a NUL that would end a C string early.
    std::string in;
    const char* want;
  } cases[] = {
      {"UTF-8 stays", "caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},
      {"CP437 letters", "caf\x82 M\x9ANCHEN", "caf\xC3\xA9 M\xC3\x9CNCHEN"},
      {"CP437 box line", "\xC4\xC4\xC4", "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"},
      // ═╗ and ─┐ are valid UTF-8 pairs; the lone ─ makes the whole CP437.
      {"CP437 box art that pairs as UTF-8", "\xCD\xBB \xC4\xBF \xC4",
       "\xE2\x95\x90\xE2\x95\x97 \xE2\x94\x80\xE2\x94\x90 \xE2\x94\x80"},
      {"a UTF-8 letter beside a CP437 one is CP437", "\xC3\xA9/\x82",
       "\xE2\x94\x9C\xE2\x8C\x90/\xC3\xA9"},
      {"a cut UTF-8 sequence is CP437", "\xE2\x94 x", "\xCE\x93\xC3\xB6 x"},
      {"tabs to multiples of 8", "a\tb\t\tc", "a       b               c"},
      {"a tab after a wide letter counts it once", "\xC3\xA9\tx", "\xC3\xA9       x"},
      {"screen control", "\x1b[2J\x1b[?25l\033c\x1b]0;t\x07ok", "ok"},
      {"other controls", "a\x0e\x0f\x00\x08\x1b b\x7f"s, "a      b "},
      {"C1 controls from UTF-8", "x\xC2\2332Jy", "x 2Jy"},
  };
  // Tabs count columns, not bytes: in "a\tb\t\tc" the a is padded with 7 spaces to column 8, and b
  // with 15 to column 24.
  for (const auto& c : cases)
    EXPECT_EQ(base::cleanOutputLine(c.in, base::readsAsUTF8(c.in)), c.want) << c.name;
}

}  // namespace
}  // namespace ui
