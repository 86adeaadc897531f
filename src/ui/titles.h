// The list's title in the frame's top line. The list column may be as
// narrow as 30 columns, so a title that does not fit gives up its least
// useful part first: a listing keeps its scope and its count whole, and an
// area keeps its own name beside the order it is shown in.
#pragma once

#include <string>
#include <string_view>

namespace ui {

struct TitleParts {
  // A listing's title, "<what> / <scope> (<count>)"; empty for the area.
  std::string_view listing{};
  // The area's group and name, when no listing is shown.
  std::string_view group{};
  std::string_view area{};
  int areaNum = 0;
  // The order in a word or two; empty for the order the list was stored in.
  std::string_view order{};
};

// " title " in at most width characters (UTF-8 code points). A title of the
// area in its stored order is not fitted here: the frame cuts it at its
// end, the area's name, as it always has.
std::string FitTitle(const TitleParts& p, int width);

}  // namespace ui
