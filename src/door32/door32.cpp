#include "door32/door32.h"

#include "base/text.h"
#include "base/cp437.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace door32 {

namespace {

bool validUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    // An invalid byte decodes as U+FFFD one byte long; a real U+FFFD is three.
    if (base::DecodeUTF8(s, i) == 0xFFFD && i - at == 1) return false;
  }
  return true;
}

// The BBS writes the caller's names as it keeps them in USERS.BBS, in CP437,
// and they are matched against those records once decoded: read raw, a name
// such as "J\x81rgen" would never equal the record's "Jürgen". A line that is
// already valid UTF-8 comes from a BBS that writes UTF-8 and stays as it is.
std::string textLine(std::string_view raw) {
  std::string s = validUTF8(raw) ? std::string(raw) : base::cp437ToString(raw);
  return std::string(base::TrimSpace(s));
}

// Lines end at CR LF, LF or a lone CR: a drop file saved by an editor
// may carry any of them, and a line left unsplit would shift every value
// after it.
base::Lines splitDropLines(std::string_view data) {
  constexpr size_t kMaxLine = 65536;
  base::Lines out;
  while (!data.empty()) {
    size_t eol = data.find_first_of("\r\n");
    size_t len = eol == std::string_view::npos ? data.size() : eol;
    size_t endLen = 0;
    if (eol != std::string_view::npos) {
      endLen = data[eol] == '\r' && eol + 1 < data.size() && data[eol + 1] == '\n' ? 2 : 1;
    }
    if (len + endLen > kMaxLine) {
      out.tooLong = true;
      return out;
    }
    out.lines.emplace_back(data.substr(0, len));
    data.remove_prefix(len + endLen);
  }
  return out;
}

// A decimal number with an optional sign, of any size.
bool isNumber(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Link LinkOf(const Drop& d) {
  if (d.Local) return Link::Console;
  return d.Handle == 0 ? Link::Stdio : Link::Socket;
}

std::string WorkingDir() {
  auto wd = sys::Getwd();
  return wd ? *wd : std::string(".");
}

base::Result<std::string> Find() {
  std::string dir = WorkingDir();
  for (const char* name : {"door32.sys", "DOOR32.SYS"}) {
    std::string p = sys::winpath::Join(dir, name);
    auto st = sys::Stat(p);
    if (st && !st->isDir) return p;
  }
  return base::Fail("door32.sys not found in current directory");
}

// Eleven short lines; a file far longer than that is not a drop file, and
// reading all of it (it may be a device) would only cost memory.
constexpr size_t kMaxDropFile = size_t{1} << 20;

base::Result<Drop> Parse(const std::string& path) {
  bool more = false;
  auto data = sys::ReadFileHead(path, kMaxDropFile, &more);
  if (!data) return base::Fail(data.error());
  if (more) return base::Fail(base::NewError("read " + sys::Native(path) + ": file too large"));
  std::string_view bytes = *data;
  // A UTF-8 byte-order mark, as Windows editors save a file they touched.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  base::Lines split = splitDropLines(bytes);
  if (split.tooLong)
    return base::Fail(base::Wrap("read " + sys::Native(path), base::ErrLineTooLong()));

  auto line = [&](size_t n) -> std::string {
    if (n > split.lines.size()) return {};
    return std::string(base::TrimSpace(split.lines[n - 1]));
  };
  auto num = [&](size_t n) { return base::ParseInt32Clamped(line(n)); };

  // Whatever else is wrong with a drop file, its first line says where the
  // caller is; guessing "local" from a damaged one would leave a remote
  // caller looking at nothing.
  if (!isNumber(line(1))) return base::Fail("comm type on line 1 is not a number");

  Drop d;
  d.Path = path;
  d.NodePath = WorkingDir();
  d.CommType = base::ParseInt32Clamped(line(1));
  d.HandleText = line(2);
  // A handle of 0 or less (the Linux host writes -1) reads as 0: no socket.
  d.Handle = static_cast<uintptr_t>(base::ParseUint64Clamped(d.HandleText));
  d.Baud = num(3);
  d.BBSID = textLine(line(4));
  d.UserRec = num(5);
  d.RealName = textLine(line(6));
  d.HandleName = textLine(line(7));
  d.Security = num(8);
  d.TimeLeft = num(9);
  d.Emulation = num(10);
  d.Node = num(11);
  d.Local = d.CommType == 0;
  return d;
}

}  // namespace door32
