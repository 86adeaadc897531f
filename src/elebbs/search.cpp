#include "elebbs/search.h"

#include "base/text.h"
#include "elebbs/cp437.h"
#include "elebbs/dates.h"
#include "sys/localtime.h"

namespace elebbs {

std::string_view Label(ScanScope s) {
  switch (s) {
    case ScopeGroup:
      return "Group";
    case ScopeAll:
      return "All";
    default:
      return "Area";
  }
}

bool MayList(const FilesArea& a, int security) {
  // A level of 0 or less is the sysop's "no restriction".
  return security <= 0 || security >= a.ListSecurity;
}

namespace {

std::vector<FilesArea> chooseAreas(const AreaContext& ctx, ScanScope scope, int security) {
  if (scope == ScopeArea) return {ctx.Area};
  uint16_t group = 0;
  if (scope == ScopeGroup) {
    group = ctx.Area.Group != 0 ? ctx.Area.Group : ctx.Group.AreaNum;
    if (group == 0) return {ctx.Area};
  }
  std::vector<FilesArea> out;
  for (auto& a : ListFileAreas(ctx.SysPath)) {
    // AltGroup is deliberately not consulted: a group search covers the
    // areas that belong to the group, not those merely shown in it.
    if (group != 0 && a.Group != group) continue;
    if (MayList(a, security)) out.push_back(std::move(a));
  }
  return out;
}

// Puts the context's area back however the scan ends.
class AreaRestorer {
 public:
  explicit AreaRestorer(AreaContext& ctx) : ctx_(ctx), saved_(ctx.Area) {}
  ~AreaRestorer() { ctx_.Area = saved_; }
  AreaRestorer(const AreaRestorer&) = delete;
  AreaRestorer& operator=(const AreaRestorer&) = delete;

 private:
  AreaContext& ctx_;
  FilesArea saved_;
};

}  // namespace

std::vector<FileEntry> ScanFiles(AreaContext* ctx, ScanScope scope, int security,
                                 const MatchTest& match) {
  std::vector<FileEntry> found;
  if (ctx == nullptr || !match) return found;
  AreaRestorer restore(*ctx);
  for (auto& area : chooseAreas(*ctx, scope, security)) {
    ctx->Area = std::move(area);
    auto entries = readFDB(*ctx);
    if (!entries) continue;  // an unreadable area is skipped without a word
    for (auto& e : *entries) {
      if (match(e)) found.push_back(std::move(e));
    }
  }
  return found;
}

bool MatchDays(const FileEntry& e, int days, sys::Time now) {
  if (days <= 0) return false;
  sys::CivilTime today = sys::Local(now);
  // The calendar carries day 1 - n back into earlier months and years.
  sys::Time start = sys::FromLocal({today.year, today.month, today.day - (days - 1), 0, 0, 0});
  sys::Time end = now + kFutureSlack;
  Stamp t = FileStamp(e.Hdr.FileDate, now);
  if (!t) t = FileStamp(e.Hdr.UploadDate, now);
  return t && start <= *t && *t <= end;
}

bool MatchDays(const FileEntry& e, int days) { return MatchDays(e, days, sys::Now()); }

bool MatchKeyword(const FileEntry& e, std::string_view keyword) {
  std::string k = text::ToLower(text::TrimSpace(keyword));
  if (k.empty()) return false;
  for (const std::string* s : {&e.DisplayName, &e.ShortName, &e.Description}) {
    if (text::ToLower(*s).find(k) != std::string::npos) return true;
  }
  return false;
}

bool MatchWild(const FileEntry& e, std::string_view pattern) {
  std::string_view p = text::TrimSpace(pattern);
  if (p.empty()) return false;
  Glob g = globRegexp(p);
  return g.Match(e.DisplayName) || g.Match(e.ShortName);
}

namespace {

// Outside the Unicode range, so no folded character can be mistaken for them.
constexpr char32_t kStar = 0x110000;
constexpr char32_t kAny = 0x110001;

std::u32string foldedRunes(std::string_view s) {
  std::string f = text::Fold(s);
  std::u32string out;
  out.reserve(f.size());
  for (size_t i = 0; i < f.size();) out.push_back(DecodeUTF8(f, i));
  return out;
}

}  // namespace

Glob globRegexp(std::string_view pattern) {
  std::string p(pattern);
  if (p.find_first_of("*?") == std::string::npos) p = "*" + p + "*";
  Glob g;
  for (char32_t c : foldedRunes(p)) {
    if (c == '*') {
      // A run of stars matches what one does; keeping one spares backtracking.
      if (g.pat_.empty() || g.pat_.back() != kStar) g.pat_.push_back(kStar);
    } else {
      g.pat_.push_back(c == '?' ? kAny : c);
    }
  }
  return g;
}

bool Glob::Match(std::string_view name) const {
  const std::u32string s = foldedRunes(name);
  // Greedy matching that, on a mismatch, lets the last star swallow one
  // more character: linear for one star, never exponential.
  size_t p = 0, n = 0;
  size_t starP = std::u32string::npos, starN = 0;
  while (n < s.size()) {
    if (p < pat_.size() && pat_[p] == kStar) {
      starP = p++;
      starN = n;
    } else if (p < pat_.size() && (pat_[p] == kAny || pat_[p] == s[n])) {
      ++p;
      ++n;
    } else if (starP != std::u32string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat_.size() && pat_[p] == kStar) ++p;
  return p == pat_.size();
}

}  // namespace elebbs
