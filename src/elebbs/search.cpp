#include "elebbs/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/text.h"
#include "elebbs/dates.h"
#include "elebbs/keyword.h"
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

std::vector<FilesArea> chooseAreas(const Installation& in, const LoadedArea& here, ScanScope scope,
                                   const Access& caller, const AreaTest& inScan) {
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

namespace {

bool keywordIn(const KeywordMatcher& m, const FileEntry& e) {
  return m.In(e.NameView()) || m.In(e.ShortNameView()) || m.InCP437(e.StoredDescription());
}

// KeywordTest's test, which ScanFiles knows by its type.
struct keywordTest {
  std::shared_ptr<const KeywordMatcher> m;
  bool operator()(const FileEntry& e) const { return keywordIn(*m, e); }
};

// The keyword test as a search runs it: each area's text file is scanned
// once for the keyword, and a record's description holds it where a match
// lies wholly within the bytes the entry's description is made of (its CRs
// left out, as the scan leaves them out). The names are tested one by one
// with the same matcher. Exactly the keyword test, so it answers Yes or No.
class keywordFilter final : public Prefilter {
 public:
  explicit keywordFilter(std::shared_ptr<const KeywordMatcher> m) : m_(std::move(m)) {}

  void Area(std::string_view text) override {
    text_ = text;
    m_->Scan(text, hits_);
    next_ = nameNext_ = 0;
  }

  Verdict Judge(EntryPeek& p) override {
    if (inDescription(p.StoredDescription())) return Yes;
    const NameView shortName = p.ShortName();
    if (m_->In(shortName.text, shortName.ascii)) return Yes;
    // A long name used as the text file holds it is a view into the text,
    // and the scan has found every match there already.
    const NameView shown = p.DisplayName();
    if (inText(shown.text)) return inScanned(shown.text, nameNext_) ? Yes : No;
    return m_->In(shown.text, shown.ascii) ? Yes : No;
  }

 private:
  bool inText(std::string_view s) const {
    return !s.empty() && s.data() >= text_.data() &&
           s.data() + s.size() <= text_.data() + text_.size();
  }

  bool inDescription(std::string_view d) { return !d.empty() && inScanned(d, next_); }

  // Whether a match lies wholly inside bytes d of the text (CRs left out,
  // as the scan leaves them out): the first hit from d's start on ends
  // first of those that start there or later. Records mostly point
  // further into the text file one after another, so the search goes on
  // from where the last one of its kind was, a few steps and then by
  // halves.
  bool inScanned(std::string_view d, size_t& next) const {
    if (hits_.empty()) return false;
    const size_t from = static_cast<size_t>(d.data() - text_.data());
    size_t i = next;
    if (i > 0 && hits_[i - 1].Start >= from) i = 0;
    for (int step = 0; step < 8 && i < hits_.size() && hits_[i].Start < from; ++step) ++i;
    if (i < hits_.size() && hits_[i].Start < from) {
      i = static_cast<size_t>(
          std::partition_point(hits_.begin() + static_cast<ptrdiff_t>(i), hits_.end(),
                               [from](const KeywordMatcher::Hit& h) { return h.Start < from; }) -
          hits_.begin());
    } else if (i == 0) {
      i = static_cast<size_t>(
          std::partition_point(hits_.begin(), hits_.end(),
                               [from](const KeywordMatcher::Hit& h) { return h.Start < from; }) -
          hits_.begin());
    }
    next = i;
    return i < hits_.size() && hits_[i].End <= from + d.size();
  }

  std::shared_ptr<const KeywordMatcher> m_;
  std::string_view text_;
  std::vector<KeywordMatcher::Hit> hits_;
  size_t next_ = 0, nameNext_ = 0;
};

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
    return glob_.Match(p.DisplayName().text) || glob_.Match(p.ShortName().text) ? Yes : No;
  }

 private:
  Glob glob_;
};

class refuseAll final : public Prefilter {
 public:
  Verdict Judge(EntryPeek&) override { return No; }
};

}  // namespace

FileList ScanFiles(const Installation& in, const LoadedArea& here, ScanScope scope,
                   const Access& caller, const MatchTest& match, Prefilter* mayMatch, bool* cut,
                   const AreaTest& inScan) {
  FileList found;
  if (cut) *cut = false;
  if (!match) return found;
  // A keyword test without a prefilter of the caller's is run as one scan
  // of each area's text.
  std::unique_ptr<Prefilter> keyword;
  if (const keywordTest* k = match.target<keywordTest>(); k != nullptr && mayMatch == nullptr) {
    keyword = std::make_unique<keywordFilter>(k->m);
    mayMatch = keyword.get();
  }
  // One set of buffers for every area, so each area's files are read into
  // memory the one before has used already.
  FDBBuffers buffers;
  for (const FilesArea& a : chooseAreas(in, here, scope, caller, inScan)) {
    // Listed, but closed to this caller's downloads: shown, never tagged.
    const bool closed = !MayDownload(a, caller);
    const size_t from = found.size();
    // An unreadable area is skipped without a word. One match past the
    // bound tells that there were more; none after it is made or kept.
    (void)AppendEntries(in, a, mayMatch, match, found, buffers, kMaxListing);
    for (size_t i = from; closed && i < found.size(); ++i) found[i].NoDownload = true;
    if (found.size() > kMaxListing) break;
  }
  if (found.size() > kMaxListing) {
    while (found.size() > kMaxListing) found.pop_back();
    if (cut) *cut = true;
  }
  return found;
}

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
  return keywordIn(KeywordMatcher(keyword), e);
}

MatchTest KeywordTest(std::string_view keyword) {
  return keywordTest{std::make_shared<const KeywordMatcher>(keyword)};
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
