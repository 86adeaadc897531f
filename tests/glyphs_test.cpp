// Which terminal gets which glyphs of the control range: from its answer to
// the device request to the bytes it is sent as they stand.
#include "ui/glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

TEST(Glyphs, WhoAnswered) {
  struct Case {
    const char* who;
    std::string answer;
    Glyphs want;
  } cases[] = {
      {"SyncTERM", "[=67;84;101;114;109;1;316c", Glyphs::CTerm},
      {"CTerm without a version", "[=67;84;101;114;109c", Glyphs::CTerm},
      {"a longer name that starts alike", "[=67;84;101;114;1090;1c", Glyphs::LookAlikes},
      {"IcyTerm", "[=73;99;121;84;101;114;109;1;0c", Glyphs::LookAlikes},
      {"PuTTY, the Linux console", "[?6c", Glyphs::LookAlikes},
      {"libvterm", "[?1;2c", Glyphs::LookAlikes},
      {"xterm", "[?64;1;2;6;9;15;16;17;18;21;22;28c", Glyphs::LookAlikes},
      {"xterm's second answer", "[>0;95;0c", Glyphs::LookAlikes},
      {"nothing", "", Glyphs::LookAlikes},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphsFor(c.answer), c.want) << c.who;
}

// Every byte a terminal is sent as it stands, against what it acts on.
TEST(Glyphs, BytesSentAsThemselves) {
  auto sent = [](Glyphs g) {
    std::string out;
    for (int b = 0; b < 256; ++b) {
      if (SentAsGlyph(g, static_cast<char>(b))) out += static_cast<char>(b);
    }
    return out;
  };
  EXPECT_EQ(sent(Glyphs::LookAlikes), "");
  // All but BEL, BS, HT, LF, CR and ESC.
  EXPECT_EQ(sent(Glyphs::CTerm),
            "\x01\x02\x03\x04\x05\x06\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
            "\x1a\x1c\x1d\x1e\x1f\x7f");
}

}  // namespace
}  // namespace ui
