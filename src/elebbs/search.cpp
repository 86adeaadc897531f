#include "elebbs/search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "base/text.h"
#include "base/cp437.h"
#include "elebbs/dates.h"
#include "elebbs/limits.h"
#include "elebbs/textscan.h"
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

std::vector<FilesArea> chooseAreas(const AreaContext& ctx, ScanScope scope, const Access& caller,
                                   const AreaTest& inScan) {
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
    if (MayList(a, caller) && (!inScan || inScan(a))) out.push_back(std::move(a));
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

FileList ScanFiles(AreaContext* ctx, ScanScope scope, const Access& caller,
                   const MatchTest& match) {
  return ScanFiles(ctx, scope, caller, match, nullptr);
}

FileList ScanFiles(AreaContext* ctx, ScanScope scope, const Access& caller,
                   const MatchTest& match, Prefilter* mayMatch, bool* cut,
                   const AreaTest& inScan) {
  FileList found;
  if (cut) *cut = false;
  if (ctx == nullptr || !match) return found;
  // One match past the bound tells that there were more; none after it is
  // decoded or kept.
  const MatchTest bounded = [&found, &match](const FileEntry& e) {
    return found.size() <= kMaxListing && match(e);
  };
  AreaRestorer restore(*ctx);
  // One set of buffers for every area, so each area's files are read into
  // memory the one before has used already.
  FDBBuffers buffers;
  for (FilesArea& a : chooseAreas(*ctx, scope, caller, inScan)) {
    // Listed, but closed to this caller's downloads: shown, never tagged.
    const bool closed = !MayDownload(a, caller);
    const size_t from = found.size();
    ctx->Area = std::move(a);
    // An unreadable area is skipped without a word.
    (void)appendFDBEntries(*ctx, mayMatch, bounded, found, buffers);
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

// Sorted places in a text file, asked about ranges that mostly move
// forward (entries tend to follow each other in the text file): a cursor
// walks on from the last answer, and a range behind it starts a binary
// search instead.
class places {
 public:
  void clear() {
    at_.clear();
    next_ = 0;
  }
  void add(size_t p) { at_.push_back(static_cast<uint32_t>(p)); }
  bool empty() const { return at_.empty(); }
  const std::vector<uint32_t>& all() const { return at_; }
  // Some place in [lo, hi).
  bool anyIn(size_t lo, size_t hi) {
    if (next_ > 0 && at_[next_ - 1] >= lo) {
      next_ = static_cast<size_t>(std::lower_bound(at_.begin(), at_.end(), lo) - at_.begin());
    } else {
      while (next_ < at_.size() && at_[next_] < lo) ++next_;
    }
    return next_ < at_.size() && at_[next_] < hi;
  }

 private:
  std::vector<uint32_t> at_;
  size_t next_ = 0;
};

// The keyword filter works area by area from the text file: one pass over
// it finds the keyword's places and those of the CRs whose dropping joins
// text, and each place is traced back to the descriptions and long names
// it lies in. An entry then costs a look at its short name and at a few
// bytes of its long name. The stored bytes hold a description's or long
// name's ASCII characters as they are, and no CP437 character lower-cases
// into ASCII, so the keyword (printable ASCII) is in the decoded text
// exactly where it is in the stored bytes, except where dropping CRs joins
// two pieces of text.
class keywordFilter final : public Prefilter {
 public:
  explicit keywordFilter(std::string k) : k_(std::move(k)), find_(k_) {}

  void StartArea(const AreaPeek& area) override {
    text_ = area.Text();
    hits_.clear();
    joins_.clear();
    index();
    marks_.assign(area.Count(), 0);
    if (hits_.empty() && joins_.empty()) return;
    // Where each listed record's description and long name start, sorted.
    descs_.clear();
    names_.clear();
    for (size_t i = 0; i < area.Count(); ++i) {
      if (!area.Listable(i)) continue;
      if (int64_t d = area.DescriptionAt(i); d >= 0)
        descs_.push_back({static_cast<uint32_t>(d), i});
      if (int64_t l = area.LongNameAt(i); l >= 0) names_.push_back({static_cast<uint32_t>(l), i});
    }
    for (auto* starts : {&descs_, &names_}) {
      if (!std::is_sorted(starts->begin(), starts->end()))
        std::sort(starts->begin(), starts->end());
    }
    // A text that starts at or before a place, after the zero byte before
    // that place, runs on over it (the keyword holds no zero byte, nor does
    // the byte after a joining CR) unless it is cut before: a description
    // is read no further than limits::kDescription bytes, a long name no
    // further than limits::kLongName. span is how many bytes from the
    // place must lie in the text.
    auto trace = [&](size_t at, size_t span, uint8_t inDesc, uint8_t inName) {
      size_t zero = text_.rfind('\0', at);
      const size_t after = zero == std::string_view::npos ? 0 : zero + 1;
      for (auto [starts, mark, window] : {std::tuple{&descs_, inDesc, limits::kDescription},
                                          std::tuple{&names_, inName, limits::kLongName}}) {
        const size_t from = std::max(after, at + span > window ? at + span - window : 0);
        auto lo =
            std::lower_bound(starts->begin(), starts->end(), start{static_cast<uint32_t>(from), 0});
        for (auto it = lo; it != starts->end() && it->at <= at; ++it) marks_[it->record] |= mark;
      }
    };
    for (uint32_t h : hits_.all()) trace(h, k_.size(), kDescHit, kNameHit);
    for (uint32_t j : joins_.all()) trace(j, 2, kDescJoin, kNameJoin);
  }

  Verdict Judge(EntryPeek& p) override {
    // A short name comes out of CP437.
    if (find_.In(p.ShortName())) return Yes;
    const uint8_t mark = marks_[p.Record()];
    if (mark & kDescHit) return Yes;
    Verdict name = nameVerdict(p, mark);
    if (name != No) return name;
    return (mark & kDescJoin) ? Maybe : No;
  }

 private:
  static constexpr uint8_t kDescHit = 1, kDescJoin = 2, kNameHit = 4, kNameJoin = 8;
  struct start {
    uint32_t at;
    size_t record;
    bool operator<(const start& o) const { return at < o.at || (at == o.at && record < o.record); }
  };

  // Whether the keyword is in the display name. Where the text file's long
  // name surely wins over the short name (its first thirteen bytes are
  // neither a zero byte nor a CR, and the first and the thirteenth are
  // printable, so it has more characters than any short name), the
  // display name is that long name and the marks answer. Otherwise the
  // display name is worked out.
  Verdict nameVerdict(EntryPeek& p, uint8_t mark) {
    if (int64_t l = p.LongNameAt(); l >= 0 && static_cast<size_t>(l) + 13 <= text_.size()) {
      const char* head = text_.data() + l;
      auto printable = [](char c) { return c > ' ' && c < 0x7F; };
      bool plain = printable(head[0]) && printable(head[12]);
      for (int k = 1; k < 12; ++k) plain &= head[k] != 0 && head[k] != '\r';
      if (plain) {
        if (mark & kNameHit) return Yes;
        return (mark & kNameJoin) ? Maybe : No;
      }
    }
    std::string_view name = p.DisplayName();
    // A display name from the text file is a piece of it; one from the
    // directory is UTF-8 from the file system and is checked as such.
    if (name.data() >= text_.data() && name.data() + name.size() <= text_.data() + text_.size()) {
      auto from = static_cast<size_t>(name.data() - text_.data());
      return name.size() >= k_.size() && hits_.anyIn(from, from + name.size() - k_.size() + 1) ? Yes
                                                                                               : No;
    }
    if (mayLowerToASCII(name)) return containsLower(name, k_) ? Yes : No;
    return find_.In(name) ? Yes : No;
  }

  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

  bool joinsAt(size_t i) const {
    return text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] != '\r' &&
           text_[i + 1] != '\n' && text_[i + 1] != 0;
  }

  bool keywordAt(size_t i) const {
    for (size_t k = 0; k < k_.size(); ++k) {
      if (lower(text_[i + k]) != k_[k]) return false;
    }
    return true;
  }

  // The CRs that join text, and the places of the keyword: scanText's
  // candidates looked at closely, then the bytes it left one by one.
  void index() {
    const size_t n = text_.size(), m = k_.size();
    loose_.clear();
    cand_.clear();
    const size_t done = scanText(text_.data(), n, m, static_cast<unsigned char>(k_[0] | 0x20),
                                 static_cast<unsigned char>(k_[m - 1] | 0x20), loose_, cand_);
    for (uint32_t x : loose_) {
      if (joinsAt(x)) joins_.add(x);
    }
    for (uint32_t x : cand_) {
      if (keywordAt(x)) hits_.add(x);
    }
    for (size_t i = done; i < n; ++i) {
      if (joinsAt(i)) joins_.add(i);
      if (i + m <= n && keywordAt(i)) hits_.add(i);
    }
  }

  std::string k_;
  text::FoldSearcher find_;
  std::string_view text_;
  places hits_, joins_;
  std::vector<uint32_t> loose_, cand_;  // what scanText found
  std::vector<uint8_t> marks_;          // by record
  std::vector<start> descs_, names_;
};

}  // namespace

std::unique_ptr<Prefilter> DaysPrefilter(int days) { return std::make_unique<daysFilter>(days); }

std::unique_ptr<Prefilter> KeywordPrefilter(std::string_view keyword) {
  std::string k = text::ToLower(text::TrimSpace(keyword));
  if (k.empty()) return std::make_unique<refuseAll>();
  // A keyword outside printable ASCII is left to the full test.
  for (char c : k) {
    if (c < 0x20 || c > 0x7E) return nullptr;
  }
  return std::make_unique<keywordFilter>(std::move(k));
}

std::unique_ptr<Prefilter> WildPrefilter(std::string_view pattern) {
  std::string_view t = text::TrimSpace(pattern);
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
  std::string k = text::ToLower(text::TrimSpace(keyword));
  if (k.empty()) return false;
  return containsLower(e.DisplayName(), k) || containsLower(e.ShortName(), k) ||
         containsLower(e.Description(), k);
}

bool MatchWild(const FileEntry& e, std::string_view pattern) {
  std::string_view p = text::TrimSpace(pattern);
  if (p.empty()) return false;
  Glob g = ParseGlob(p);
  return g.Match(e.DisplayName()) || g.Match(e.ShortName());
}

namespace {

// Outside the Unicode range, so no folded character can be mistaken for them.
constexpr char32_t kStar = 0x110000;
constexpr char32_t kAny = 0x110001;

std::u32string foldedRunes(std::string_view s) {
  std::string f = text::Fold(s);
  std::u32string out;
  out.reserve(f.size());
  for (size_t i = 0; i < f.size();) out.push_back(text::DecodeUTF8(f, i));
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
