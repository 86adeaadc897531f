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

namespace {

bool mayList(const FilesArea& a, int security) {
  // A level of 0 or less is the sysop's "no restriction".
  return security <= 0 || security >= a.ListSecurity;
}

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
    if (mayList(a, security)) out.push_back(std::move(a));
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
  return ScanFiles(ctx, scope, security, match, Prefilter());
}

std::vector<FileEntry> ScanFiles(AreaContext* ctx, ScanScope scope, int security,
                                 const MatchTest& match, const Prefilter& mayMatch) {
  std::vector<FileEntry> found;
  if (ctx == nullptr || !match) return found;
  AreaRestorer restore(*ctx);
  for (auto& area : chooseAreas(*ctx, scope, security)) {
    ctx->Area = std::move(area);
    // An unreadable area is skipped without a word.
    (void)appendFDBEntries(*ctx, mayMatch, match, found);
  }
  return found;
}

namespace {

// Characters outside ASCII whose lower case is ASCII (U+0130 and U+212A,
// as UTF-8): where one may occur, lower-casing the whole text is the only
// sure test.
bool mayLowerToASCII(std::string_view s) {
  if (text::IsASCII(s)) return false;
  return s.find("\xC4\xB0") != std::string_view::npos ||
         s.find("\xE2\x84\xAA") != std::string_view::npos;
}

// ToLower(hay) contains k, k being lower case already.
bool containsLower(std::string_view hay, std::string_view k) {
  if (text::IsASCII(k) && !mayLowerToASCII(hay)) return text::ContainsFoldASCII(hay, k);
  return text::ToLower(hay).find(k) != std::string::npos;
}

}  // namespace

Prefilter DaysPrefilter(int days) {
  // MatchDays reads the two dates and nothing else.
  return [days, e = FileEntry()](EntryPeek& p) mutable {
    e.Hdr.FileDate = p.FileDate();
    e.Hdr.UploadDate = p.UploadDate();
    return MatchDays(e, days);
  };
}

Prefilter KeywordPrefilter(std::string_view keyword) {
  std::string k = text::ToLower(text::TrimSpace(keyword));
  if (k.empty()) return [](EntryPeek&) { return false; };
  // A keyword outside ASCII, or holding a line end, is left to the full
  // test.
  if (!text::IsASCII(k) || k.find_first_of("\r\n") != std::string::npos) return {};
  return [k, find = text::FoldSearcher(k)](EntryPeek& p) {
    // The names come out of CP437 or the file system: the first never
    // lower-cases into ASCII from outside it, the second is checked.
    auto inName = [&](std::string_view name) {
      return mayLowerToASCII(name) ? containsLower(name, k) : find.In(name);
    };
    if (find.In(p.ShortName())) return true;
    // The stored bytes hold the description's ASCII characters as they
    // are, and no CP437 character lower-cases to ASCII; dropping CRs
    // changes what is next to what only where crJoinsText says so.
    StoredText d = p.RawDescription();
    if (d.crJoins || find.In(d.text)) return true;
    return inName(p.DisplayName());
  };
}

Prefilter WildPrefilter(std::string_view pattern) {
  std::string_view t = text::TrimSpace(pattern);
  if (t.empty()) return [](EntryPeek&) { return false; };
  // MatchWild reads the two names and nothing else.
  return [g = globRegexp(t)](EntryPeek& p) { return g.Match(p.DisplayName()) || g.Match(p.ShortName()); };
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
    if (containsLower(*s, k)) return true;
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
