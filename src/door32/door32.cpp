#include "door32/door32.h"

#include "base/text.h"
#include "elebbs/cp437.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace door32 {

namespace {

bool validUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    // An invalid byte decodes as U+FFFD one byte long; a real U+FFFD is three.
    if (elebbs::DecodeUTF8(s, i) == 0xFFFD && i - at == 1) return false;
  }
  return true;
}

// The BBS writes the caller's names as it keeps them in USERS.BBS, in CP437,
// and they are matched against those records once decoded: read raw, a name
// such as "J\x81rgen" would never equal the record's "Jürgen". A line that is
// already valid UTF-8 comes from a BBS that writes UTF-8 and stays as it is.
std::string textLine(std::string_view raw) {
  std::string s = validUTF8(raw) ? std::string(raw) : elebbs::cp437ToString(raw);
  return std::string(text::TrimSpace(s));
}

}  // namespace

std::string WorkingDir() {
  auto wd = sys::Getwd();
  return wd ? *wd : std::string(".");
}

Result<std::string> Find() {
  std::string dir = WorkingDir();
  for (const char* name : {"door32.sys", "DOOR32.SYS"}) {
    std::string p = winpath::Join(dir, name);
    auto st = sys::Stat(p);
    if (st && !st->isDir) return p;
  }
  return Fail("door32.sys not found in current directory");
}

// Eleven short lines; a file far longer than that is not a drop file, and
// reading all of it (it may be a device) would only cost memory.
constexpr size_t kMaxDropFile = size_t{1} << 20;

Result<Drop> Parse(const std::string& path) {
  bool more = false;
  auto data = sys::ReadFileHead(path, kMaxDropFile, &more);
  if (!data) return Fail(data.error());
  if (more) return Fail(NewError("read " + path + ": file too large"));
  text::Lines split = text::SplitLines(*data);
  if (split.tooLong) return Fail(Wrap("read " + path, text::ErrLineTooLong()));

  auto line = [&](size_t n) -> std::string {
    if (n > split.lines.size()) return {};
    return std::string(text::TrimSpace(split.lines[n - 1]));
  };
  auto num = [&](size_t n) { return text::ParseInt32Clamped(line(n)); };

  Drop d;
  d.Path = path;
  d.NodePath = WorkingDir();
  d.CommType = num(1);
  d.Handle = static_cast<uintptr_t>(text::ParseUint64Clamped(line(2)));
  d.Baud = num(3);
  d.BBSID = textLine(line(4));
  d.UserRec = num(5);
  d.RealName = textLine(line(6));
  d.HandleName = textLine(line(7));
  d.Security = num(8);
  d.TimeLeft = num(9);
  d.Emulation = num(10);
  d.Node = num(11);
  d.Local = d.CommType == 0 || d.Handle == 0;
  return d;
}

}  // namespace door32
