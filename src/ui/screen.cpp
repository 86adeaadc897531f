// The browser's screen, built whole in one buffer; the painter turns it into
// the cells that changed, sent in one write, so a repaint costs the caller's
// link one send of what changed. Column 80 is never written, so no line
// wraps.
#include "ui/screen.h"

#include <algorithm>
#include <cstdio>

#include "base/cp437.h"
#include "elebbs/codec.h"
#include "elebbs/dates.h"
#include "elebbs/format.h"
#include "ui/clean.h"

namespace ui {

namespace {

constexpr std::string_view kFrame = "\x1b[0;36m";
constexpr std::string_view kDesc = "\x1b[0;37m";
constexpr std::string_view kYellow = "\x1b[1;33m";
constexpr std::string_view kUntagged = "\x1b[1;36m";
constexpr std::string_view kMissing = "\x1b[1;30m";
constexpr std::string_view kBar = "\x1b[0;30;46m";
constexpr std::string_view kStatus = "\x1b[0;30;47m";
constexpr std::string_view kFlash = "\x1b[0;37;41m";
constexpr std::string_view kReset = "\x1b[0m";

constexpr char kVert = '\xB3';
constexpr char kHoriz = '\xC4';
constexpr char kTick = '\xFB';

// Longest first; the shortest keeps the keys alone.
constexpr std::string_view kLegends[] = {
    " N Days  K Key  W Wild  V View  SPACE Tag  TAB  ?  Q  ",
    " N Days K Key W Wild V View SPACE Tag TAB ? Q ",
    " N K W V SPACE TAB ? Q ",
    " ",
};

void at(std::string& f, int row, int col) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, col);
  f += buf;
}

void cell(std::string& f, int row, int col, std::string_view colour, std::string_view bytes) {
  at(f, row, col);
  f += colour;
  f += bytes;
}

std::string leftTitle(const Browser& b) {
  if (b.InListing()) return " " + b.listing + " ";
  std::string t = b.ctx->Area.Name;
  if (!b.ctx->Group.Name.empty()) t = b.ctx->Group.Name + " / " + b.ctx->Area.Name;
  if (t.empty()) t = "Area " + std::to_string(b.ctx->Area.AreaNum);
  return " " + t + " ";
}

void hline(std::string& f, int row, char left, char middle, char right, std::string_view lt,
           std::string_view rt, std::string_view colour) {
  std::string line(79, ' ');
  line[0] = left;
  std::fill(line.begin() + 1, line.begin() + 31, kHoriz);
  line[31] = middle;
  std::fill(line.begin() + 32, line.begin() + 77, kHoriz);
  line[77] = right;
  if (!lt.empty()) {
    std::string t = text::stringToCP437(cleanText(lt, false)).substr(0, 30);
    line.replace(1 + (30 - t.size()) / 2, t.size(), t);
  }
  if (!rt.empty()) {
    std::string t = text::stringToCP437(" " + cleanText(rt, false) + " ").substr(0, 45);
    line.replace(32 + (45 - t.size()) / 2, t.size(), t);
  }
  at(f, row, 1);
  f += colour;
  f += line;
  f += kReset;
}

void leftFile(const Browser& b, std::string& f, int row, int index, bool selected) {
  cell(f, row, 1, kFrame, std::string_view(&kVert, 1));
  cell(f, row, 32, kFrame, std::string_view(&kVert, 1));
  std::string text;
  std::string_view colour;
  if (index < 0 || index >= b.Count()) {
    text = bytesRepeat(' ', 30);
    colour = selected ? kBar : kFrame;
  } else {
    const elebbs::FileEntry& e = b.ctx->Entries[static_cast<size_t>(index)];
    // Kept in step with tags by every change of the list or the tags.
    bool tagged = e.Tagged;
    const std::string name = e.Name();
    text = std::string(1, tagged ? kTick : ' ') + " " + elebbs::PadName(cleanText(name, false), 28);
    colour = e.Hdr.Missing() ? kMissing : tagged ? kYellow : kUntagged;
    if (selected) colour = kBar;
  }
  at(f, row, 2);
  f += colour;
  f += text;
  f += kReset;
}

void rightText(std::string& f, int row, std::string_view text, std::string_view colour) {
  cell(f, row, 78, kFrame, std::string_view(&kVert, 1));
  at(f, row, 33);
  f += colour;
  f += elebbs::PadCP437(text, kDescWidth);
  f += kReset;
}

void rightRaw(std::string& f, int row, std::string_view text, std::string_view colour) {
  std::string bytes(text.substr(0, kDescWidth));
  bytes.resize(kDescWidth, kHoriz);
  at(f, row, 33);
  f += colour;
  f += bytes;
  f += kReset;
}

void rightInfoBar(std::string& f, int row, std::string_view label) {
  cell(f, row, 32, kFrame, "\xC3");
  cell(f, row, 78, kFrame, "\xB4");
  int pad = std::max(kDescWidth - static_cast<int>(label.size()), 0);
  std::string text =
      bytesRepeat(kHoriz, pad / 2) + std::string(label) + bytesRepeat(kHoriz, pad - pad / 2);
  rightRaw(f, row, text, kFrame);
}

}  // namespace

std::string bytesRepeat(char b, int count) { return std::string(std::max(count, 0), b); }

std::string padVis(std::string_view text, int width) {
  size_t i = 0;
  int count = 0;
  while (i < text.size() && count < width) {
    text::DecodeUTF8(text, i);
    ++count;
  }
  std::string out(text.substr(0, i));
  if (count < width) out.append(static_cast<size_t>(width - count), ' ');
  return out;
}

// The status row and messages are built as UTF-8 text; the caller's
// terminal shows CP437, so they are encoded at the last step, one byte per
// character, which keeps padVis' column count true on screen.
std::string statusBytes(std::string_view text) {
  return text::stringToCP437(padVis(cleanText(text, false), 79));
}

std::string statusLine(std::string_view counters) {
  for (std::string_view legend : kLegends) {
    if (legend.size() + counters.size() <= 79) return std::string(legend) + std::string(counters);
  }
  return std::string(counters);
}

std::string Frame(const Browser& b) {
  std::string f;
  f.reserve(4096);
  f += "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
  hline(f, 1, '\xDA', '\xC2', '\xBF', leftTitle(b), "Description", kFrame);

  int p = b.CurPage();
  const elebbs::FileEntry* e = b.Current();
  std::vector<std::string> lines;
  if (e) {
    if (b.InListing() && !e->AreaName().empty()) {
      lines.push_back("Area: " + cleanText(e->AreaName(), false));
    }
    for (auto& l : elebbs::WrapText(cleanText(e->Description(), true), kDescWidth)) {
      lines.push_back(std::move(l));
    }
  }
  for (int i = 0; i < kPageSize; ++i) {
    int index = p * kPageSize + i;
    leftFile(b, f, i + 2, index, index == b.sel);
    if (i < kDescLines) {
      rightText(f, i + 2,
                static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : "", kDesc);
    }
  }

  rightInfoBar(f, 17, " Size / Date / DLs ");
  if (e) {
    rightText(f, 18,
              "Size: " + elebbs::FormatComma(e->Hdr.Size) +
                  " bytes   DLs: " + std::to_string(e->Hdr.TimesDL),
              kYellow);
    rightText(f, 19,
              "Date: " + elebbs::FormatDate(e->Hdr.FileDate) +
                  "   Last DL: " + elebbs::FormatDate(e->Hdr.LastDL),
              kYellow);
  } else {
    rightText(f, 18, "No file selected", kYellow);
    rightText(f, 19, "", kYellow);
  }

  rightInfoBar(f, 20, " Tagged ");
  rightText(f, 21, "Files: " + std::to_string(b.TagCount()), kYellow);
  rightText(f, 22, "Total: " + elebbs::FormatSize(b.TagBytes()), kYellow);
  hline(f, 23, '\xC0', '\xC1', '\xD9', "", "", kFrame);

  int taggedHere = 0;
  if (b.ctx) {
    for (const auto& x : b.ctx->Entries) taggedHere += x.Tagged ? 1 : 0;
  }
  char counters[96];
  std::snprintf(counters, sizeof counters, "%d/%d P%d/%d T:%d", std::min(b.sel + 1, b.Count()),
                b.Count(), b.CurPage() + 1, b.Count() == 0 ? 1 : b.PageCount(), taggedHere);
  at(f, kStatusRow, 1);
  f += kStatus;
  f += statusBytes(statusLine(counters));
  f += kReset;
  return f;
}

std::string FlashBytes(std::string_view message) {
  std::string f;
  at(f, kStatusRow, 1);
  f += kFlash;
  f += statusBytes(message);
  f += kReset;
  return f;
}

}  // namespace ui
