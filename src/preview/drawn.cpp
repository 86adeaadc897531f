/*
 * Decides whether a file is drawn as a picture, drawn as art or left to be paged as text, and
 * fills a Drawn for the first two. The picture test comes first, so art is considered only when
 * DescribePicture has nothing to say. A picture is decoded and passed through ToHalfBlocks; art
 * keeps the cells ReadArt gives it.
 */
#include "preview/drawn.h"

#include "base/text.h"
#include "preview/halfblock.h"
#include "preview/preview.h"

namespace preview {

namespace {

// How much of the start decides between art, text and picture.
constexpr size_t kHead = 4096;

bool iceByName(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && base::ToUpperASCII(name.substr(dot + 1)) == "ICE";
}

std::string trimmedLine(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::string ArtTitle(std::string_view name, const Sauce& sauce) {
  std::string t(name);
  if (!sauce.found) return t;
  std::string about = sauce.title;
  // Each part brings its own joiner only if something stands before it: an author without a title
  // gives "by Author".
  if (!sauce.author.empty()) about += (about.empty() ? "by " : " by ") + sauce.author;
  if (!sauce.group.empty()) about += (about.empty() ? "" : " / ") + sauce.group;
  if (!about.empty()) t += " \u2014 " + about;
  return t;
}

std::optional<Drawn> LookAsCells(std::string_view name, std::string_view bytes, int cols, int rows,
                                 const PictureLimits& limits, const ArtLimits& artLimits) {
  std::string picture = DescribePicture(bytes.substr(0, size_t{256} << 10));
  if (!picture.empty()) {
    Drawn d;
    d.kind = Drawn::Kind::Picture;
    d.title = std::string(name) + " \u2014 " + trimmedLine(picture);
    // A cell shows two pixels, one above the other, so 80 x 25 cells are an area of 80 x 50
    // pixels.
    auto px = DecodePicture(bytes, cols, 2 * rows, limits);
    if (px) {
      d.cells = ToHalfBlocks(*px);
    } else {
      // A picture that fails to decode is still returned, with its title and no cells, so it is
      // not taken for text.
      d.why = px.error().Text();
    }
    return d;
  }
  const bool hasSauce =
      bytes.size() >= kSauceSize && bytes.substr(bytes.size() - kSauceSize).starts_with("SAUCE");
  if (!IsArt(name, bytes.substr(0, kHead), hasSauce)) return std::nullopt;
  Art art = ReadArt(bytes, iceByName(name), artLimits);
  Drawn d;
  d.kind = Drawn::Kind::Art;
  d.title = ArtTitle(name, art.sauce);
  d.cells = std::move(art.cells);
  d.iceColours = art.iceColours;
  d.cut = art.cut;
  return d;
}

}  // namespace preview
