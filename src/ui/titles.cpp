#include "ui/titles.h"

#include <vector>

#include "base/cp437.h"

namespace ui {

namespace {

int length(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++n) base::DecodeUTF8(s, i);
  return n;
}

// The first n characters of s, without the spaces a cut leaves at its end.
std::string cut(std::string_view s, int n) {
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) base::DecodeUTF8(s, i);
  std::string out(s.substr(0, i));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The shorter ways to say what a listing holds, longest first. The date of
// the caller's last call (MM-DD-YY) loses its year, which is nearly always
// this one, and then goes whole: a date cut anywhere else would read as
// another date.
std::vector<std::string> shorter(std::string_view what) {
  std::vector<std::string> ways{std::string(what)};
  constexpr std::string_view kSince = "New since ";
  constexpr std::string_view kNoCall = " (no last call)";
  if (what.starts_with(kSince)) {
    const std::string_view day = what.substr(kSince.size());
    if (day.size() == 8 && day[5] == '-')
      ways.push_back(std::string(kSince) + std::string(day.substr(0, 5)));
  } else if (what.ends_with(kNoCall)) {
    ways.emplace_back(what.substr(0, what.size() - kNoCall.size()));
  }
  // A count of days cut short would be another count: the word alone.
  if (what.starts_with("New ")) ways.emplace_back("New");
  return ways;
}

// what, said in room characters (the shortest way cut when none fits).
std::string fitted(const std::vector<std::string>& ways, int room) {
  for (const std::string& w : ways) {
    if (length(w) <= room) return w;
  }
  return cut(ways.back(), room);
}

}  // namespace

std::string FitTitle(const TitleParts& p, int width) {
  const std::string order = p.order.empty() ? "" : ", " + std::string(p.order);
  // A title one character short of the column still shows whole: the frame
  // drops the space after it.
  const int room = width - 1;
  if (!p.listing.empty()) {
    const size_t split = p.listing.rfind(" / ");
    const std::string all = std::string(p.listing) + order;
    if (length(all) <= room || split == std::string_view::npos) return " " + all + " ";
    const std::string keep = std::string(p.listing.substr(split)) + order;
    const int left = room - length(keep);
    // Two letters of a word say nothing: then the scope and the count
    // stand alone, and come first even where they do not fit.
    if (left < 3) return " " + cut(keep.substr(3), room) + " ";
    return " " + fitted(shorter(p.listing.substr(0, split)), left) + keep + " ";
  }
  std::string area(p.area);
  if (area.empty() && p.group.empty()) area = "Area " + std::to_string(p.areaNum);
  const std::string full = p.group.empty() ? area : std::string(p.group) + " / " + area;
  if (order.empty() || length(full + order) <= room) return " " + full + order + " ";
  // The group gives way to the area, and the area's name is shortened
  // before the order goes.
  std::vector<std::string> ways{full};
  if (!area.empty()) ways.push_back(area);
  const int left = room - length(order);
  if (left < 1) return " " + cut(std::string(p.order), room) + " ";
  return " " + fitted(ways, left) + order + " ";
}

}  // namespace ui
