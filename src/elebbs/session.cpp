// Working out the caller's current file area from what the BBS left behind.
// EXITINFO.BBS is the BBS's own snapshot of the caller for this node and is
// trusted first; USERS.BBS is the fallback, addressed by the record number
// that door32.sys or DOOR.SYS gives, or searched by name. None of the files
// is required, so every failure here is quiet: the answer is just "no area".
#include "elebbs/session.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/text.h"
#include "elebbs/areas.h"
#include "elebbs/codec.h"
#include "elebbs/install.h"
#include "elebbs/limits.h"
#include "elebbs/newfiles.h"
#include "elebbs/sysfiles.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

bool validLastDate(std::string_view d) { return ParseLastCall(d).has_value(); }

// Area words this large are not area numbers: the search by name would
// otherwise accept a name-shaped run of bytes in some unrelated field.
constexpr uint16_t kMaxSaneArea = 65000;

// The area and group of a user record; Found is false (and both 0) when
// there is no record or its area word is 0.
struct UserArea {
  uint16_t Area = 0;
  uint16_t Group = 0;
  bool Found = false;
  std::array<uint8_t, 4> Flags{};
  std::string BirthDate;
  std::string LastDate;
  uint16_t ScreenLength = 0;
};

std::string withoutTrailingBackslashes(std::string s) {
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

std::string findUsersBBS(const std::string& dir) {
  return FindFile(dir, {"users.bbs", "USERS.BBS"});
}

std::string findDoorSys(const std::string& nodePath) {
  return FindFile(nodePath, {"door.sys", "DOOR.SYS"});
}

// The record at off, if the whole of it lies within data.
std::optional<std::string_view> recordAt(std::string_view data, uint64_t off) {
  if (off > data.size() || data.size() - off < kUserRecSize) return std::nullopt;
  return data.substr(static_cast<size_t>(off), kUserRecSize);
}

// rec holds at least the bytes up to the group word.
UserArea areaWords(std::string_view rec) {
  UserArea a;
  a.Area = u16(rec, kUserFileAreaOff);
  if (a.Area == 0) return a;
  a.Group = u16(rec, kUserFileGroupOff);
  a.Found = true;
  for (size_t k = 0; k < a.Flags.size(); ++k) {
    a.Flags[k] = static_cast<uint8_t>(rec[kUserFlagsOff + k]);
  }
  a.BirthDate = pascalString(rec.substr(kUserBirthDateOff, kUserBirthDateField));
  a.LastDate = pascalString(rec.substr(kUserLastDateOff, kUserLastDateField));
  a.ScreenLength = u16(rec, kUserScreenLengthOff);
  return a;
}

// Trimmed and upper-cased by the Unicode rules.
std::string normName(std::string_view s) { return base::ToUpper(base::TrimSpace(s)); }

UserArea fileAreaAt(std::string_view data, size_t off) {
  if (off > data.size() || data.size() - off < kUserFileGroupOff + 2) return {};
  return areaWords(data.substr(off));
}

// A name field in normal form, or "" when it holds no name of up to 35
// characters within the bytes at hand.
std::string fieldName(std::string_view at) {
  if (at.size() < 2) return "";
  size_t n = static_cast<unsigned char>(at[0]);
  if (n < 1 || n > kUserNameField - 1 || at.size() - 1 < n) return "";
  return normName(base::cp437ToString(at.substr(1, n)));
}

// The search by name: the first record whose name or handle field holds
// the real name, else the first that holds the handle. Records are offered
// in blocks; a record counts when the block holds it up to its group word.
class userSearch {
 public:
  userSearch(const std::string& realName, const std::string& handleName)
      : real_(normName(realName)), handle_(normName(handleName)) {}

  // The records laid end to end in block, which starts at offset base;
  // true once the real name is found.
  bool Look(std::string_view block, uint64_t base) {
    if (real_.empty() && handle_.empty()) return false;
    for (size_t j = 0; j < block.size() && block.size() - j >= kUserSearchSpan; j += kUserRecSize) {
      // The area word is the cheap test, so it goes first.
      uint16_t area = u16(block, j + kUserFileAreaOff);
      if (area < 1 || area >= kMaxSaneArea) continue;
      for (size_t field : {kUserNameOff, kUserHandleOff}) {
        const std::string name = fieldName(block.substr(j + field, kUserNameField));
        if (name.empty()) continue;
        if (name == real_) {
          found_ = base + j;
          return true;
        }
        if (name == handle_ && !byHandle_) byHandle_ = base + j;
      }
    }
    return false;
  }
  std::optional<uint64_t> Found() const { return found_ ? found_ : byHandle_; }

 private:
  std::string real_, handle_;
  std::optional<uint64_t> found_, byHandle_;
};

// EXITINFO.BBS, a few kilobytes that hold the caller's record after the
// node's own data: searched at every byte when the fixed place holds
// someone else, as a file of another layout may put the record elsewhere.
UserArea fileAreaFromExitInfo(std::string_view data, const std::string& realName,
                              const std::string& handleName) {
  userSearch search(realName, handleName);
  for (size_t at = 0; at + kUserSearchSpan <= data.size(); ++at) {
    if (search.Look(data.substr(at, kUserSearchSpan), at)) break;
  }
  auto off = search.Found();
  if (!off) return {};
  return fileAreaAt(data, static_cast<size_t>(*off));
}

// USERS.BBS by name, record by record from its start (never at every
// byte: a name-shaped run inside another caller's record is no record), a
// block at a time so that a large user file is never held whole. Past the
// bound on user files the rest is not searched.
UserArea fileAreaFromUsersBBS(const std::string& path, const std::string& realName,
                              const std::string& handleName) {
  constexpr size_t kBlock = 256 * kUserRecSize;
  userSearch search(realName, handleName);
  for (uint64_t base = 0; base < limits::kUserFile; base += kBlock) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, limits::kUserFile - base));
    auto block = sys::ReadAt(path, base, want);
    if (!block) break;
    if (search.Look(*block, base) || block->size() < want) break;
  }
  auto off = search.Found();
  if (!off) return {};
  auto rec = sys::ReadAt(path, *off, kUserRecSize);
  return rec ? fileAreaAt(*rec, 0) : UserArea{};
}

bool namesMatchUser(std::string_view rec, const std::string& realName,
                    const std::string& handleName) {
  if (rec.size() < kUserHandleOff + kUserNameField) return false;
  std::string recName = normName(pascalString(rec.substr(kUserNameOff, kUserNameField)));
  std::string recHandle = normName(pascalString(rec.substr(kUserHandleOff, kUserNameField)));
  std::string real = normName(realName);
  std::string handle = normName(handleName);
  if (!real.empty() && (real == recName || real == recHandle)) return true;
  if (!handle.empty() && (handle == recName || handle == recHandle)) return true;
  return real.empty() && handle.empty();
}

// EXITINFO.BBS in one directory. The host writes the caller's record at
// its fixed place, which is trusted first; a search by name (which a run of
// bytes elsewhere in the file could satisfy) only when that place holds
// someone else, and that place again when the search finds nothing.
UserArea exitInfoIn(const std::string& dir, const std::string& realName,
                    const std::string& handleName) {
  std::string path = FindFile(dir, {"exitinfo.bbs", "EXITINFO.BBS"});
  if (path.empty()) return {};
  auto data = sys::ReadFileHead(path, limits::kUserFile);
  if (!data || data->size() <= kExitInfoGroupOff + 1) {
    return data ? fileAreaFromExitInfo(*data, realName, handleName) : UserArea{};
  }
  std::string_view fixed = std::string_view(*data).substr(kExitInfoRecOff);
  UserArea atFixed = areaWords(fixed);
  if (atFixed.Found && namesMatchUser(fixed, realName, handleName)) return atFixed;
  UserArea a = fileAreaFromExitInfo(*data, realName, handleName);
  return a.Found ? a : atFixed;
}

UserArea readUsersBBS(const std::string& dir, const std::string& realName,
                      const std::string& handleName, int32_t userRec) {
  std::string path = findUsersBBS(dir);
  if (path.empty() && !dir.empty()) {
    path = findUsersBBS(sys::winpath::Parent(withoutTrailingBackslashes(dir)));
  }
  if (path.empty()) return {};
  // A file without one whole record is no user file.
  auto first = sys::ReadAt(path, 0, kUserRecSize);
  if (!first || first->size() < kUserRecSize) return {};

  if (userRec > 0) {
    const uint64_t n = static_cast<uint64_t>(userRec);
    std::string got;
    auto record = [&](uint64_t off) -> std::optional<std::string_view> {
      auto r = sys::ReadAt(path, off, kUserRecSize);
      if (!r) return std::nullopt;
      got = std::move(*r);
      return recordAt(got, 0);
    };
    // The BBS counts user records from 1, but some tools write the number
    // counted from 0; the record from 0 must carry the caller's name.
    if (auto rec = record((n - 1) * kUserRecSize)) {
      if (realName.empty() || namesMatchUser(*rec, realName, handleName)) {
        UserArea a = areaWords(*rec);
        if (a.Found) return a;
      }
    }
    if (auto rec = record(n * kUserRecSize)) {
      if (namesMatchUser(*rec, realName, handleName)) {
        UserArea a = areaWords(*rec);
        if (a.Found) return a;
      }
    }
  }
  return fileAreaFromUsersBBS(path, realName, handleName);
}

// Lines split at LF without their CRs; a line over 64 KiB is an error.
base::Result<std::vector<std::string>> readLines(const std::string& path) {
  bool more = false;
  auto data = sys::ReadFileHead(path, limits::kTextFile, &more);
  if (!data) return base::Fail(data.error());
  if (more) return base::Fail(base::NewError("read " + sys::Native(path) + ": file too large"));
  base::Lines l = base::SplitLines(*data);
  if (l.tooLong) return base::Fail(base::Wrap("read " + sys::Native(path), base::ErrLineTooLong()));
  return std::move(l.lines);
}

// DOOR.SYS line 33 when it names an existing directory, else "".
std::string doorSysMsgBase(const std::string& nodePath) {
  std::string path = findDoorSys(nodePath);
  if (path.empty()) return "";
  auto lines = readLines(path);
  if (!lines || lines->size() < 33) return "";
  std::string_view dir = base::TrimSpace((*lines)[32]);
  if (dir.empty() || !dirExists(std::string(dir))) return "";
  return forceBack(dir);
}

// The first short Pascal string in a configuration file that reads as an
// absolute path and passes test, ending in a backslash; "" when none does.
std::string scanExistingDir(std::string_view data,
                            const std::function<bool(const std::string&)>& test) {
  constexpr size_t kMaxLen = 60;
  if (data.size() < kMaxLen + 1) return "";
  const size_t last = data.size() - (kMaxLen + 1);
  for (size_t i = 0; i <= last; ++i) {
    size_t n = static_cast<unsigned char>(data[i]);
    if (n < 1 || n > kMaxLen) continue;
    std::string s = base::cp437ToString(data.substr(i + 1, n));
    std::string_view t = base::TrimSpace(s);
    if (!looksLikePath(t)) continue;
    std::string dir = forceBack(t);
    if (test(dir)) return dir;
  }
  return "";
}

// The directory of USERS.BBS, ending in a backslash; the system directory
// when nothing better is found.
std::string findMsgBasePath(const std::string& sysPath, const std::string& nodePath) {
  if (std::string d = doorSysMsgBase(nodePath); !d.empty()) return d;
  auto holdsUsers = [](const std::string& dir) { return !findUsersBBS(dir).empty(); };
  std::string config = FindFile(sysPath, {"config.ra", "CONFIG.RA"});
  if (!config.empty()) {
    if (auto data = sys::ReadFileHead(config, limits::kConfigFile)) {
      if (std::string d = scanExistingDir(*data, holdsUsers); !d.empty()) return d;
    }
  }
  for (const std::string& dir :
       {sys::winpath::Join(sysPath, "msgbase"), sys::winpath::Join(sysPath, "msgs"), sysPath}) {
    if (holdsUsers(dir)) return forceBack(dir);
  }
  return forceBack(sysPath);
}

}  // namespace

int32_t ParseDoorSysUserRec(const std::string& nodePath) {
  std::string path = findDoorSys(nodePath);
  if (path.empty()) return 0;
  auto lines = readLines(path);
  if (!lines || lines->size() < 26) return 0;
  return base::ParseInt32Clamped(base::TrimSpace((*lines)[25]));
}

Session ResolveSession(const std::string& nodePath, const Installation& in,
                       const std::string& realName, const std::string& handleName,
                       int32_t userRec) {
  const std::string& sysPath = in.SysPath();
  Session s;
  s.RealName = realName;
  s.HandleName = handleName;
  s.UserRec = userRec;
  s.SysPath = sysPath;
  s.MsgBasePath = findMsgBasePath(sysPath, nodePath);

  auto take = [&s](const UserArea& a, const char* src) {
    s.Area = a.Area;
    s.Group = a.Group;
    s.AreaSrc = s.GroupSrc = src;
    s.Flags = a.Flags;
    s.BirthDate = a.BirthDate;
    s.LastDate = a.LastDate;
    s.LastDateSrc = src;
    s.ScreenLength = a.ScreenLength;
  };

  // A single-line system has EXITINFO.BBS in the system directory.
  std::vector<std::string> exitDirs{nodePath};
  if (auto wd = sys::Getwd()) exitDirs.push_back(*wd);
  exitDirs.push_back(".");
  exitDirs.push_back(sysPath);
  for (const std::string& dir : exitDirs) {
    UserArea a = exitInfoIn(dir, realName, handleName);
    if (!a.Found) continue;
    take(a, "EXITINFO.BBS");
    break;
  }

  for (const std::string* dir : {&std::as_const(s.MsgBasePath), &sysPath}) {
    if (s.Area != 0) break;
    UserArea a = readUsersBBS(*dir, realName, handleName, userRec);
    if (!a.Found) continue;
    take(a, "USERS.BBS");
  }

  // EXITINFO.BBS's copy of the record is the one to trust for the last
  // call: the host writes this call's day into USERS.BBS only when the
  // caller logs off. Where that copy holds no readable date, USERS.BBS's
  // still says when the caller called before.
  if (s.AreaSrc == "EXITINFO.BBS" && !validLastDate(s.LastDate)) {
    for (const std::string* dir : {&std::as_const(s.MsgBasePath), &sysPath}) {
      UserArea a = readUsersBBS(*dir, realName, handleName, userRec);
      if (!a.Found || !validLastDate(a.LastDate)) continue;
      s.LastDate = a.LastDate;
      s.LastDateSrc = "USERS.BBS";
      break;
    }
  }

  if (s.Area != 0 && s.Group == 0) {
    if (auto area = FindArea(in, s.Area); area && area->Group != 0) {
      s.Group = area->Group;
      s.GroupSrc = "FILES.RA";
    }
  }
  return s;
}

}  // namespace elebbs
