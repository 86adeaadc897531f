// The browser's screen, filled into a grid of cells; the painter turns it
// into the cells that changed, sent in one write, so a repaint costs the
// caller's link one send of what changed. The last column is never
// written, so no line wraps.
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>

#include "base/clean.h"
#include "base/cp437.h"
#include "base/display.h"
#include "base/text.h"
#include "elebbs/dates.h"
#include "elebbs/keyword.h"
#include "ui/titles.h"

namespace ui {

namespace {

constexpr Attr kFrame{6, -1, false};
constexpr Attr kDesc{7, -1, false};
constexpr Attr kYellow{3, -1, true};
constexpr Attr kUntagged{6, -1, true};
constexpr Attr kMissing{0, -1, true};
constexpr Attr kBar{0, 6, false};

constexpr char kVert = '\xB3';
constexpr char kHoriz = '\xC4';
constexpr char kTick = '\xFB';

// Longest first; the shortest keeps the keys alone. The first two, which
// also name S, A, O and T, only ever fit a screen wider than 80 columns.
constexpr std::string_view kLegends[] = {
    " N Days  K Key  W Wild  S New  V View  SPACE Tag  T Tags  A Areas  O Order  TAB  ?  Q  ",
    " N Days K Key W Wild S New V View SPACE Tag T Tags A Areas O Order TAB ? Q ",
    " N Days  K Key  W Wild  V View  SPACE Tag  TAB  ?  Q  ",
    " N Days K Key W Wild V View SPACE Tag TAB ? Q ",
    " N K W V SPACE TAB ? Q ",
    " ",
};

// The words of the legends, and the key a click on each acts as.
struct LegendWord {
  std::string_view word;
  comm::Key key;
};
constexpr comm::Key letter(char c) {
  return comm::Key{comm::KeyChar, static_cast<char32_t>(c), static_cast<uint8_t>(c)};
}
const LegendWord kLegendWords[] = {
    {"N", letter('N')},
    {"Days", letter('N')},
    {"K", letter('K')},
    {"Key", letter('K')},
    {"W", letter('W')},
    {"Wild", letter('W')},
    {"V", letter('V')},
    {"View", letter('V')},
    {"SPACE", comm::Key{comm::KeySpace, 0, ' '}},
    {"Tag", comm::Key{comm::KeySpace, 0, ' '}},
    {"TAB", comm::Key{comm::KeyTab, 0, '\t'}},
    {"S", letter('S')},
    {"New", letter('S')},
    {"T", letter('T')},
    {"Tags", letter('T')},
    {"A", letter('A')},
    {"Areas", letter('A')},
    {"O", letter('O')},
    {"Order", letter('O')},
    {"?", letter('?')},
    {"Q", letter('Q')},
};

// The list's title in width columns.
std::string leftTitle(const Browser& b, int width) {
  TitleParts p{.listing = b.Title(), .order = OrderLabel(b.Order())};
  if (b.Area()) {
    p.group = b.Area()->Group.Name;
    p.area = b.Area()->Area.Name;
    p.areaNum = b.Area()->Area.AreaNum;
  }
  return FitTitle(p, width);
}

void hline(Grid& g, const Layout& l, int row, char left, char middle, char right,
           std::string_view lt, std::string_view rt) {
  const size_t list = static_cast<size_t>(l.ListWidth());
  const auto desc = static_cast<size_t>(l.DescWidth());
  std::string line(static_cast<size_t>(l.Width()), ' ');
  line[0] = left;
  std::fill(line.begin() + 1, line.begin() + 1 + static_cast<std::ptrdiff_t>(list), kHoriz);
  line[list + 1] = middle;
  std::fill(line.begin() + static_cast<std::ptrdiff_t>(list + 2),
            line.begin() + static_cast<std::ptrdiff_t>(list + 2 + desc), kHoriz);
  line[list + 2 + desc] = right;
  if (!lt.empty()) {
    std::string t = base::stringToCP437(base::cleanText(lt, false)).substr(0, list);
    line.replace(1 + (list - t.size()) / 2, t.size(), t);
  }
  if (!rt.empty()) {
    std::string t = base::stringToCP437(" " + base::cleanText(rt, false) + " ").substr(0, desc);
    line.replace(list + 2 + (desc - t.size()) / 2, t.size(), t);
  }
  g.Put(row, 1, kFrame, line);
}

void leftFile(const Browser& b, const Layout& l, Grid& g, int row, int index, bool selected) {
  g.Put(row, 1, kFrame, std::string_view(&kVert, 1));
  g.Put(row, l.Separator(), kFrame, std::string_view(&kVert, 1));
  std::string text;
  Attr colour;
  if (index < 0 || index >= b.Count()) {
    text = bytesRepeat(' ', l.ListWidth());
    colour = selected ? kBar : kFrame;
  } else {
    const elebbs::FileEntry& e = b.Shown(static_cast<size_t>(index));
    // Kept in step with tags by every change of the list or the tags.
    bool tagged = e.Tagged;
    const std::string name = e.Name();
    text = std::string(1, tagged ? kTick : ' ') + " " +
           base::PadName(base::cleanText(name, false), l.ListWidth() - 2);
    colour = e.Hdr.Missing() ? kMissing : tagged ? kYellow : kUntagged;
    if (selected) colour = kBar;
  }
  g.Put(row, 2, colour, text);
}

// Colours the keyword's matches in the count cells of row from col on:
// the cells are read back as the text they show and the matcher's own
// spans of it are coloured, so what is coloured is what the search matched,
// under the same case fold. Whether there was a match.
bool highlight(Grid& g, int row, int col, int count, const elebbs::KeywordMatcher& m) {
  std::string shown;
  std::vector<int> cellOf;  // by byte of shown, the cell it came from
  for (int i = 0; i < count; ++i) {
    const char c = g.At(row, col + i).ch;
    base::appendCP437(shown, std::string_view(&c, 1));
    cellOf.resize(shown.size(), i);
  }
  const std::vector<elebbs::Span> spans = m.Spans(shown);
  for (const elebbs::Span& s : spans) {
    for (size_t at = s.At; at < s.At + s.Len; ++at) {
      g.At(row, col + cellOf[at]).attr = kMatchColour;
    }
  }
  return !spans.empty();
}

// Where the keyword matched the selected entry when the screen shows it
// nowhere; "" when it shows.
std::string hiddenMatch(const elebbs::FileEntry& e, const elebbs::KeywordMatcher& m) {
  if (!m.Spans(e.DisplayName()).empty()) return "matched in the long name";
  if (!m.Spans(e.ShortName()).empty()) return "matched in the short name";
  return "matched further down the description";
}

void rightText(const Layout& l, Grid& g, int row, std::string_view text, Attr colour) {
  g.Put(row, l.RightBorder(), kFrame, std::string_view(&kVert, 1));
  g.Put(row, l.DescCol(), colour, base::PadCP437(text, l.DescWidth()));
}

void rightRaw(const Layout& l, Grid& g, int row, std::string_view text, Attr colour) {
  const auto width = static_cast<size_t>(l.DescWidth());
  std::string bytes(text.substr(0, width));
  bytes.resize(width, kHoriz);
  g.Put(row, l.DescCol(), colour, bytes);
}

void rightInfoBar(const Layout& l, Grid& g, int row, std::string_view label) {
  g.Put(row, l.Separator(), kFrame, "\xC3");
  g.Put(row, l.RightBorder(), kFrame, "\xB4");
  int pad = std::max(l.DescWidth() - static_cast<int>(label.size()), 0);
  std::string text =
      bytesRepeat(kHoriz, pad / 2) + std::string(label) + bytesRepeat(kHoriz, pad - pad / 2);
  rightRaw(l, g, row, text, kFrame);
}

// The status line's text for the state: the legend and the counters.
std::string statusText(const Browser& b, int width) {
  int taggedHere = 0;
  for (const auto& x : b.List()) taggedHere += x.Tagged ? 1 : 0;
  char counters[96];
  std::snprintf(counters, sizeof counters, "%d/%d P%d/%d T:%d", std::min(b.Sel() + 1, b.Count()),
                b.Count(), b.CurPage() + 1, b.Count() == 0 ? 1 : b.PageCount(), taggedHere);
  return statusLine(counters, width);
}

}  // namespace

std::string bytesRepeat(char b, int count) { return std::string(std::max(count, 0), b); }

// The status row and messages are built as UTF-8 text; the caller's
// terminal shows CP437, so they are encoded at the last step, one byte per
// character, which keeps base::PadTo's column count true on screen.
std::string statusBytes(std::string_view text, int width) {
  return base::stringToCP437(base::PadTo(base::cleanText(text, false), width));
}

std::string statusLine(std::string_view counters, int width) {
  for (std::string_view legend : kLegends) {
    if (static_cast<int>(legend.size() + counters.size()) <= width) {
      return std::string(legend) + std::string(counters);
    }
  }
  return std::string(counters);
}

void StatusRow(Grid& g, std::string_view text, Attr colour) {
  g.Put(g.Rows(), 1, colour, statusBytes(text, g.Cols() - 1));
}

void Box(Grid& g, int bottom, std::string_view title) {
  const int inner = g.Cols() - 3;
  const auto w = static_cast<size_t>(inner);
  std::string top = "\xDA" + std::string(w, '\xC4') + "\xBF";
  top.replace(static_cast<size_t>(inner - static_cast<int>(title.size()) + 2) / 2, title.size(),
              title);
  g.Put(1, 1, kBoxColour, top);
  for (int row = 2; row < bottom; ++row) {
    g.Put(row, 1, kBoxColour, "\xB3");
    g.Put(row, inner + 2, kBoxColour, "\xB3");
  }
  g.Put(bottom, 1, kBoxColour, "\xC0" + std::string(w, '\xC4') + "\xD9");
}

comm::Key LegendKeyAt(const Browser& b, const Layout& l, int col) {
  const std::string line = statusText(b, l.Width());
  const size_t at = static_cast<size_t>(col - 1);
  if (col < 1 || at >= line.size() || line[at] == ' ') return comm::Key{};
  size_t first = line.rfind(' ', at);
  first = first == std::string::npos ? 0 : first + 1;
  size_t end = line.find(' ', at);
  std::string_view word = std::string_view(line).substr(first, end - first);
  for (const LegendWord& w : kLegendWords) {
    if (w.word == word) return w.key;
  }
  return comm::Key{};
}

int ListColumns(const Browser& b, int cols) {
  const int most = std::max(kListWidth, std::min(cols / 2, cols - 5 - kDescWidth));
  // At 80 columns, most callers' screen, there is nothing to choose.
  if (most == kListWidth) return kListWidth;
  // A name shown has no more characters than bytes, so only a name longer
  // in bytes than the longest so far is counted out.
  int longest = 0;
  for (const elebbs::FileEntry& e : b.List()) {
    const std::string_view name = e.NameView();
    if (static_cast<int>(name.size()) <= longest) continue;
    int n = 0;
    for (size_t i = 0; i < name.size(); ++n) base::DecodeUTF8(name, i);
    longest = std::max(longest, n);
    if (longest + 2 >= most) break;
  }
  return std::clamp(longest + 2, kListWidth, most);
}

void Frame(const Browser& b, Grid& g) {
  const Layout l = BrowserLayout(b, g.Rows(), g.Cols());
  hline(g, l, 1, '\xDA', '\xC2', '\xBF', leftTitle(b, l.ListWidth()), "Description");

  const int page = l.PageSize();
  const int p = b.CurPage();
  const elebbs::FileEntry* e = b.Current();
  std::vector<std::string> lines;
  // The description's own lines, below the area's.
  int descFrom = 0;
  if (e) {
    if (b.InListing() && !b.List().AreaName(*e).empty()) {
      lines.push_back("Area: " + base::cleanText(b.List().AreaName(*e), false));
      descFrom = 1;
    }
    for (auto& line : base::WrapText(base::cleanText(e->Description(), true), l.DescWidth())) {
      lines.push_back(std::move(line));
    }
  }
  for (int i = 0; i < page; ++i) {
    int index = p * page + i;
    leftFile(b, l, g, i + 2, index, index == b.Sel());
    if (i < l.DescLines()) {
      rightText(l, g, i + 2,
                static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : "", kDesc);
    }
  }

  // A keyword listing shows what matched, in names and the description;
  // when none of it is on screen for the selected file, the pane says
  // where it is.
  const elebbs::KeywordMatcher word(b.Keyword());
  if (!word.Empty()) {
    bool seen = false;
    for (int i = 0; i < page; ++i) {
      const bool hit = highlight(g, i + 2, 4, l.ListWidth() - 2, word);
      seen |= hit && p * page + i == b.Sel();
    }
    for (int i = descFrom; i < l.DescLines(); ++i) {
      seen |= highlight(g, i + 2, l.DescCol(), l.DescWidth(), word);
    }
    if (e && !seen) {
      rightText(l, g, l.DescLines() + 1, hiddenMatch(*e, word), kMatchColour);
    }
  }

  const int info = l.InfoRow();
  rightInfoBar(l, g, info, " Size / Date / DLs ");
  if (e) {
    rightText(
        l, g, info + 1,
        "Size: " + base::Thousands(e->Hdr.Size) + " bytes   DLs: " + std::to_string(e->Hdr.TimesDL),
        kYellow);
    rightText(l, g, info + 2,
              "Date: " + elebbs::FormatDate(e->Hdr.FileDate) +
                  "   Last DL: " + elebbs::FormatDate(e->Hdr.LastDL),
              kYellow);
  } else {
    rightText(l, g, info + 1, "No file selected", kYellow);
    rightText(l, g, info + 2, "", kYellow);
  }

  rightInfoBar(l, g, info + 3, " Tagged ");
  rightText(l, g, info + 4, "Files: " + std::to_string(b.TagCount()), kYellow);
  rightText(l, g, info + 5, "Total: " + base::FormatSize(b.TagBytes()), kYellow);
  hline(g, l, l.rows - 1, '\xC0', '\xC1', '\xD9', "", "");

  StatusRow(g, statusText(b, l.Width()), kStatusColour);
}

}  // namespace ui
