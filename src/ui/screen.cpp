// Painting the browser: a framed two-pane screen on a 24-row terminal, built
// whole in one buffer; the painter turns it into the cells that changed,
// sent in one write, so a repaint costs the caller's link one send of what
// changed. Column 80 is never written, so no line wraps.
#include <algorithm>
#include <cstdio>

#include "elebbs/codec.h"
#include "base/cp437.h"
#include "elebbs/dates.h"
#include "elebbs/format.h"
#include "sys/clock.h"
#include "ui/app.h"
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

constexpr auto kFlashTime = std::chrono::milliseconds(1200);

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

void App::cell(std::string& f, int row, int col, std::string_view colour,
               std::string_view bytes) const {
  at(f, row, col);
  f += colour;
  f += bytes;
}

std::string App::leftTitle() const {
  if (!listing.empty()) return " " + listing + " ";
  std::string t = ctx->Area.Name;
  if (!ctx->Group.Name.empty()) t = ctx->Group.Name + " / " + ctx->Area.Name;
  if (t.empty()) t = "Area " + std::to_string(ctx->Area.AreaNum);
  return " " + t + " ";
}

void App::hline(std::string& f, int row, char left, char middle, char right,
                std::string_view lt, std::string_view rt, std::string_view colour) const {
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

void App::leftFile(std::string& f, int row, int index, bool selected) const {
  cell(f, row, 1, kFrame, std::string_view(&kVert, 1));
  cell(f, row, 32, kFrame, std::string_view(&kVert, 1));
  std::string text;
  std::string_view colour;
  if (index < 0 || index >= n()) {
    text = bytesRepeat(' ', 30);
    colour = selected ? kBar : kFrame;
  } else {
    const elebbs::FileEntry& e = ctx->Entries[static_cast<size_t>(index)];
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

void App::rightText(std::string& f, int row, std::string_view text,
                    std::string_view colour) const {
  cell(f, row, 78, kFrame, std::string_view(&kVert, 1));
  at(f, row, 33);
  f += colour;
  f += elebbs::PadCP437(text, kDescWidth);
  f += kReset;
}

void App::rightRaw(std::string& f, int row, std::string_view text,
                   std::string_view colour) const {
  std::string bytes(text.substr(0, kDescWidth));
  bytes.resize(kDescWidth, kHoriz);
  at(f, row, 33);
  f += colour;
  f += bytes;
  f += kReset;
}

void App::rightInfoBar(std::string& f, int row, std::string_view label) const {
  cell(f, row, 32, kFrame, "\xC3");
  cell(f, row, 78, kFrame, "\xB4");
  int pad = std::max(kDescWidth - static_cast<int>(label.size()), 0);
  std::string text = bytesRepeat(kHoriz, pad / 2) + std::string(label) + bytesRepeat(kHoriz, pad - pad / 2);
  rightRaw(f, row, text, kFrame);
}

std::string App::frame() const {
  std::string f;
  f.reserve(4096);
  f += "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
  hline(f, 1, '\xDA', '\xC2', '\xBF', leftTitle(), "Description", kFrame);

  int p = curPage();
  const elebbs::FileEntry* e = current();
  std::vector<std::string> lines;
  if (e) {
    if (!listing.empty() && !e->AreaName().empty()) {
      lines.push_back("Area: " + cleanText(e->AreaName(), false));
    }
    for (auto& l : elebbs::WrapText(cleanText(e->Description(), true), kDescWidth)) {
      lines.push_back(std::move(l));
    }
  }
  for (int i = 0; i < kPageSize; ++i) {
    int index = p * kPageSize + i;
    leftFile(f, i + 2, index, index == sel);
    if (i < kDescLines) {
      rightText(f, i + 2, static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : "",
                kDesc);
    }
  }

  rightInfoBar(f, 17, " Size / Date / DLs ");
  if (e) {
    rightText(f, 18,
              "Size: " + elebbs::FormatComma(e->Hdr.Size) + " bytes   DLs: " +
                  std::to_string(e->Hdr.TimesDL),
              kYellow);
    rightText(f, 19,
              "Date: " + elebbs::FormatDate(e->Hdr.FileDate) +
                  "   Last DL: " + elebbs::FormatDate(e->Hdr.LastDL),
              kYellow);
  } else {
    rightText(f, 18, "No file selected", kYellow);
    rightText(f, 19, "", kYellow);
  }

  int count = 0;
  uint64_t total = 0;
  tagTotals(count, total);
  rightInfoBar(f, 20, " Tagged ");
  rightText(f, 21, "Files: " + std::to_string(count), kYellow);
  rightText(f, 22, "Total: " + elebbs::FormatSize(total), kYellow);
  hline(f, 23, '\xC0', '\xC1', '\xD9', "", "", kFrame);

  int taggedHere = 0;
  if (ctx) {
    for (const auto& x : ctx->Entries) taggedHere += x.Tagged ? 1 : 0;
  }
  char counters[96];
  std::snprintf(counters, sizeof counters, "%d/%d P%d/%d T:%d", std::min(sel + 1, n()), n(),
                curPage() + 1, n() == 0 ? 1 : pageCount(), taggedHere);
  at(f, kStatusRow, 1);
  f += kStatus;
  f += statusBytes(statusLine(counters));
  f += kReset;
  return f;
}

Status App::draw() {
  Grid want;
  want.Play(frame());
  std::string bytes = painter.Frame(want);
  lastFrameBytes = bytes.size();
  if (bytes.empty()) return {};
  Status s = out->Write(bytes);
  // Part of a frame, or none, may have reached the caller.
  if (!s) painter.Forget();
  return s;
}

void App::flash(std::string_view message) {
  std::string f;
  at(f, kStatusRow, 1);
  f += kFlash;
  f += statusBytes(message);
  f += kReset;
  painter.ForgetRow(kStatusRow);
  (void)out->Write(f);
  // A key cuts the message short and is then acted on, so a caller who
  // presses on does not wait out one message per key. Bytes that make no
  // key (telnet chatter) do not.
  sys::Time until = now() + kFlashTime;
  for (sys::Duration left = kFlashTime; left > sys::Duration::zero(); left = until - now()) {
    auto key = readKey(left, false);
    if (!key) return;
    if (key->Kind != comm::KeyNone) {
      pendingKey = *key;
      return;
    }
  }
}

}  // namespace ui
