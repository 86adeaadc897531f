#include "ui/glyphs.h"

namespace ui {

namespace {

constexpr uint32_t bit(int b) { return uint32_t{1} << b; }

// The bytes of the control range each kind of terminal acts on whatever
// it is told, so their glyphs go out as look-alikes there too.
// CTerm's own manual names BEL, BS, HT, LF, CR and ESC (and NUL, whose
// glyph is a blank anyway).
constexpr uint32_t kCTermActsOn =
    bit(0x07) | bit(0x08) | bit(0x09) | bit(0x0A) | bit(0x0D) | bit(0x1B);

// Look-alikes for CP437's glyphs of 0x00-0x1F: NUL blank, then
// ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼.
constexpr unsigned char kStandIn[32] = {' ',  'o',  'O', 'v', '+', '&', '*',  0xF9, 0xDB, 'o', 0xDB,
                                        'o',  '+',  'd', 'd', '*', '>', '<',  0xB3, '!',  'P', 'S',
                                        0xDC, 0xB3, '^', 'v', '>', '<', 0xC0, '-',  '^',  'v'};

}  // namespace

Glyphs GlyphsFor(std::string_view answer) {
  // CTerm answers "CTerm" in decimal, then its version: "[=67;84;101;114;
  // 109;1;316c".
  constexpr std::string_view kCTerm = "[=67;84;101;114;109";
  if (answer.starts_with(kCTerm) && answer.size() > kCTerm.size() &&
      (answer[kCTerm.size()] == ';' || answer[kCTerm.size()] == 'c')) {
    return Glyphs::CTerm;
  }
  // Every other terminal acts on the bytes or drops them. PuTTY (ESC [ ? 6 c)
  // takes them as characters inside SCO's alternate set (SGR 11), but its
  // Unix build draws them there as boxes with their hex codes, worse than
  // look-alikes; and it still acts on HT.
  return Glyphs::LookAlikes;
}

bool SentAsGlyph(Glyphs glyphs, char ch) {
  if (!ControlGlyph(ch)) return false;
  auto b = static_cast<unsigned char>(ch);
  switch (glyphs) {
    case Glyphs::LookAlikes:
      return false;
    case Glyphs::CTerm:
      return b == 0x7F || (kCTermActsOn & bit(b)) == 0;
  }
  return false;
}

char WireByte(char ch) {
  auto b = static_cast<unsigned char>(ch);
  if (b == 0x7F) return '^';  // ⌂
  if (b >= 0x20) return ch;
  return static_cast<char>(kStandIn[b]);
}

}  // namespace ui
