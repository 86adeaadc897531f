// What the built-in viewer draws, rather than pages as text: ANSI art as
// the artist drew it, and pictures as half blocks. A screen (or the child
// process that draws for it) takes the cells and the title from here and
// copies the cells into its grid; nothing here knows of screens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "preview/ansiart.h"
#include "preview/cells.h"
#include "preview/pixels.h"

namespace preview {

struct Drawn {
  enum class Kind { Art, Picture } kind = Kind::Art;
  // After "VIEW: ": the name, then for art its SAUCE ("NAME — Title by
  // Author / Group"), for a picture its kind, size and colours.
  std::string title;
  // Art at its own width, to be scrolled; a picture fitted to the area
  // asked for. Empty when a picture could not be drawn; why then says why.
  Cells cells;
  std::string why;
  bool iceColours = false;  // art whose bright backgrounds stand for blink
  bool cut = false;         // art longer than the bounds
};

// The title text of art: the name alone when its SAUCE names nothing.
std::string ArtTitle(std::string_view name, const Sauce& sauce);

// Whether name and bytes are art or a picture to draw, and then the cells,
// fitted where they are a picture into cols x rows cells. nullopt for any
// other file, which the viewer pages as text.
std::optional<Drawn> LookAsCells(std::string_view name, std::string_view bytes, int cols, int rows,
                                 const PictureLimits& limits = {}, const ArtLimits& artLimits = {});

}  // namespace preview
