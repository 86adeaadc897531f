#include "elebbs/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "base/cp437.h"
#include "elebbs/dates.h"
#include "elebbs/limits.h"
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

std::vector<FilesArea> chooseAreas(const Installation& in, const LoadedArea& here,
                                   ScanScope scope, const Access& caller, const AreaTest& inScan) {
  if (scope == ScopeArea) return {here.Area};
  uint16_t group = 0;
  if (scope == ScopeGroup) {
    group = here.Area.Group != 0 ? here.Area.Group : here.Group.AreaNum;
    if (group == 0) return {here.Area};
  }
  std::vector<FilesArea> out;
  for (auto& a : ListFileAreas(in)) {
    // AltGroup is deliberately not consulted: a group search covers the
    // areas that belong to the group, not those merely shown in it.
    if (group != 0 && a.Group != group) continue;
    if (MayList(a, caller) && (!inScan || inScan(a))) out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

FileList ScanFiles(const Installation& in, const LoadedArea& here, ScanScope scope,
                   const Access& caller, const MatchTest& match, Prefilter* mayMatch, bool* cut,
                   const AreaTest& inScan) {
  FileList found;
  if (cut) *cut = false;
  if (!match) return found;
  // One match past the bound tells that there were more; none after it is
  // made or kept.
  const MatchTest bounded = [&found, &match](const FileEntry& e) {
    return found.size() <= kMaxListing && match(e);
  };
  // One set of buffers for every area, so each area's files are read into
  // memory the one before has used already.
  FDBBuffers buffers;
  for (const FilesArea& a : chooseAreas(in, here, scope, caller, inScan)) {
    // Listed, but closed to this caller's downloads: shown, never tagged.
    const bool closed = !MayDownload(a, caller);
    const size_t from = found.size();
    // An unreadable area is skipped without a word.
    (void)AppendEntries(in, a, mayMatch, bounded, found, buffers);
    for (size_t i = from; closed && i < found.size(); ++i) found[i].NoDownload = true;
    if (found.size() > kMaxListing) break;
  }
  if (found.size() > kMaxListing) {
    while (found.size() > kMaxListing) found.pop_back();
    if (cut) *cut = true;
  }
  return found;
}

namespace {

// The keyword search's test: the keyword in a text as a caller reads it,
// each character of both lower-cased (Unicode simple case, as text::ToLower
// does it). A description is matched as the entry keeps it, in CP437, one
// byte a character: each byte stands for its character lower-cased, so no
// rule about which characters may lower-case into which is needed. The
// search starts from the keyword's rarest character, found in either case
// with the C library's memchr, and checks the keyword around each place.
class keywordMatcher {
 public:
  explicit keywordMatcher(std::string_view keyword) {
    const std::string_view k = base::TrimSpace(keyword);
    for (size_t i = 0; i < k.size();) k_.push_back(base::LowerRune(base::DecodeUTF8(k, i)));
    for (size_t i = 1; i < k_.size(); ++i) {
      if (commonness(k_[i]) < commonness(k_[anchor_])) anchor_ = i;
    }
    if (k_.empty()) return;
    const auto& lower = lowered();
    for (size_t b = 0; b < lower.size(); ++b) {
      if (lower[b] == k_[anchor_]) anchorBytes_ += static_cast<char>(b);
    }
  }

  // In UTF-8 text (a name).
  bool In(std::string_view text) const {
    if (k_.empty()) return false;
    // ASCII is spelt alike in CP437 and UTF-8.
    if (base::IsASCII(text)) return InCP437(text);
    std::u32string runes;
    runes.reserve(text.size());
    for (size_t i = 0; i < text.size();) runes.push_back(base::LowerRune(base::DecodeUTF8(text, i)));
    return runes.find(k_) != std::u32string::npos;
  }

  // In CP437 text (a description as the entry keeps it).
  bool InCP437(std::string_view text) const {
    const size_t m = k_.size();
    if (anchorBytes_.empty() || text.size() < m) return false;
    const char* const begin = text.data();
    // The anchor's places: from its place in the first possible match to
    // its place in the last.
    const char* const first = begin + anchor_;
    const char* const last = begin + (text.size() - m) + anchor_ + 1;
    // A name is shorter than the setting up of a memchr call is worth.
    if (text.size() < 64) {
      const auto& lower = lowered();
      for (const char* at = first; at < last; ++at) {
        if (lower[byte(*at)] == k_[anchor_] && matchesAt(at - anchor_)) return true;
      }
      return false;
    }
    for (char b : anchorBytes_) {
      for (const char* at = first; at < last; ++at) {
        at = static_cast<const char*>(std::memchr(at, b, static_cast<size_t>(last - at)));
        if (at == nullptr) break;
        if (matchesAt(at - anchor_)) return true;
      }
    }
    return false;
  }

 private:
  static size_t byte(char c) { return static_cast<unsigned char>(c); }

  // By CP437 byte, its character lower-cased.
  static const std::array<char32_t, 256>& lowered() {
    static const std::array<char32_t, 256> table = [] {
      std::array<char32_t, 256> t{};
      for (size_t b = 0; b < t.size(); ++b) {
        const char32_t c = b < 0x80 ? static_cast<char32_t>(b) : base::CP437High(static_cast<int>(b - 0x80));
        t[b] = base::LowerRune(c);
      }
      return t;
    }();
    return table;
  }

  // How often a character turns up in file descriptions, roughly: the
  // rarest of a keyword's characters stops memchr least often.
  static int commonness(char32_t c) {
    static constexpr std::string_view kByFrequency = " etaoinsrhldcumfpgwybvkxjqz";
    if (c < 0x80) {
      size_t at = kByFrequency.find(static_cast<char>(c));
      if (at != std::string_view::npos) return 100 - static_cast<int>(at);
      if (c >= '0' && c <= '9') return 60;
      return 30;  // punctuation
    }
    return 10;
  }

  // The keyword at p, which has room for it.
  bool matchesAt(const char* p) const {
    const auto& lower = lowered();
    for (size_t j = 0; j < k_.size(); ++j) {
      if (lower[byte(p[j])] != k_[j]) return false;
    }
    return true;
  }

  std::u32string k_;
  size_t anchor_ = 0;
  // The CP437 bytes whose character lower-cases to the anchor's: none
  // where CP437 cannot spell the keyword.
  std::string anchorBytes_;
};

bool keywordIn(const keywordMatcher& m, const FileEntry& e) {
  return m.In(e.NameView()) || m.In(e.ShortNameView()) || m.InCP437(e.StoredDescription());
}

class daysFilter final : public Prefilter {
 public:
  explicit daysFilter(int days) : days_(days) {}
  // MatchDays reads the two dates and nothing else.
  Verdict Judge(EntryPeek& p) override {
    e_.Hdr.FileDate = p.FileDate();
    e_.Hdr.UploadDate = p.UploadDate();
    return MatchDays(e_, days_) ? Yes : No;
  }

 private:
  int days_;
  FileEntry e_;
};

class wildFilter final : public Prefilter {
 public:
  explicit wildFilter(std::string_view pattern) : glob_(ParseGlob(pattern)) {}
  // MatchWild reads the two names and nothing else.
  Verdict Judge(EntryPeek& p) override {
    return glob_.Match(p.DisplayName()) || glob_.Match(p.ShortName()) ? Yes : No;
  }

 private:
  Glob glob_;
};

class refuseAll final : public Prefilter {
 public:
  Verdict Judge(EntryPeek&) override { return No; }
};

}  // namespace

std::unique_ptr<Prefilter> DaysPrefilter(int days) { return std::make_unique<daysFilter>(days); }

std::unique_ptr<Prefilter> WildPrefilter(std::string_view pattern) {
  std::string_view t = base::TrimSpace(pattern);
  if (t.empty()) return std::make_unique<refuseAll>();
  return std::make_unique<wildFilter>(t);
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
  return keywordIn(keywordMatcher(keyword), e);
}

MatchTest KeywordTest(std::string_view keyword) {
  return [m = keywordMatcher(keyword)](const FileEntry& e) { return keywordIn(m, e); };
}

bool MatchWild(const FileEntry& e, std::string_view pattern) {
  std::string_view p = base::TrimSpace(pattern);
  if (p.empty()) return false;
  Glob g = ParseGlob(p);
  return g.Match(e.DisplayName()) || g.Match(e.ShortName());
}

namespace {

// Outside the Unicode range, so no folded character can be mistaken for them.
constexpr char32_t kStar = 0x110000;
constexpr char32_t kAny = 0x110001;

std::u32string foldedRunes(std::string_view s) {
  std::string f = base::Fold(s);
  std::u32string out;
  out.reserve(f.size());
  for (size_t i = 0; i < f.size();) out.push_back(base::DecodeUTF8(f, i));
  return out;
}

}  // namespace

Glob ParseGlob(std::string_view pattern) {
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
