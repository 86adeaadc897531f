// CP437's glyphs of the control range (bytes 0x01-0x1F and 0x7F: ☺ ♥ ♦ ♣ ♠
// ► ◄ ↕ ‼ ¶ § ▬ ↑ ↓ → ← ⌂ ...) on the wire. NFO and ANSI art use them
// everywhere, but as bytes they are controls: ENQ makes PuTTY type its
// answerback at the door, BEL rings, BS and CR move the cursor, and most
// terminals drop the rest. Only a terminal that says who it is, in its
// answer to a device attributes request, is sent the glyphs it can draw;
// every other gets a CP437 look-alike for each.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

// How the caller's terminal takes the control range's glyphs.
enum class Glyphs : uint8_t {
  // Not known to draw them: each goes out as a look-alike.
  LookAlikes,
  // CTerm (SyncTERM and its kin) draws every byte it does not act on.
  CTerm,
};

// What a terminal's answer to ESC [ c, as it came after the ESC
// ("[?6c"), says about it.
Glyphs GlyphsFor(std::string_view answer);

// A CP437 byte whose glyph is one of the control range's.
inline bool ControlGlyph(char ch) {
  auto b = static_cast<unsigned char>(ch);
  return (b >= 0x01 && b < 0x20) || b == 0x7F;
}

// Whether a terminal taking glyphs so is sent the byte ch as it stands
// rather than its look-alike.
bool SentAsGlyph(Glyphs glyphs, char ch);

// The byte sent for a cell holding ch where its glyph cannot be: ch
// itself, or for the control range a CP437 byte that looks like the glyph.
char WireByte(char ch);

}  // namespace ui
