#include "elebbs/search.h"

#include <algorithm>
#include <bit>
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

// The keyword search's one test: the keyword, lower-cased, in text as a
// caller reads it. A keyword of printable ASCII is looked for byte by byte
// with ASCII case folded, from its rarest byte (found with memchr, which
// the C library runs over many bytes at a time); only where a text may
// lower-case into ASCII from outside it is the whole text lower-cased.
//
// The same test reads a description as the file database stores it, CP437
// with CRs in it: no CP437 character other than ASCII lower-cases into
// ASCII, and decoding drops the CRs, so the keyword is in the decoded
// description exactly where it is in the stored bytes with CRs skipped.
class keywordMatcher {
 public:
  explicit keywordMatcher(std::string_view keyword)
      : k_(text::ToLower(text::TrimSpace(keyword))) {
    plain_ = std::ranges::all_of(k_, [](char c) { return c >= 0x20 && c <= 0x7E; });
    for (size_t i = 1; i < k_.size(); ++i) {
      if (commonness(k_[i]) < commonness(k_[rare_])) rare_ = i;
    }
  }

  bool Empty() const { return k_.empty(); }
  // Whether stored CP437 bytes can be searched as they are.
  bool Plain() const { return plain_; }

  // In decoded (UTF-8) text.
  bool InText(std::string_view hay) const {
    if (Empty()) return false;
    if (plain_ && !mayLowerToASCII(hay)) return scan(hay);
    return text::ToLower(hay).find(k_) != std::string::npos;
  }
  // Every place of the keyword in stored text (CRs passed over), as the
  // offsets of its first and one past its last byte, for a search that
  // asks about many pieces of one text: one pass over it instead of one
  // per piece. Plain() only.
  //
  // The pass looks eight bytes at a time for places whose first and last
  // bytes could be the keyword's (a plain 64-bit word trick, no processor
  // instructions of its own), which rules out nearly all of a text at once;
  // each such place is then checked in full. A keyword that runs over a
  // CR has its last byte further on, so the few stretches around CRs that
  // join text are searched again byte by byte.
  void Places(std::string_view stored, std::vector<std::pair<uint32_t, uint32_t>>& out) const {
    out.clear();
    if (Empty()) return;
    const char* const begin = stored.data();
    const char* const end = begin + stored.size();
    const size_t m = k_.size();
    auto add = [&](const span& s) {
      out.push_back({static_cast<uint32_t>(s.first - begin),
                     static_cast<uint32_t>(s.last + 1 - begin)});
    };
    auto check = [&](const char* first) {
      span s;
      if (matchesAround(first + rare_, begin, end, false, &s)) add(s);
    };
    // The CRs followed by something other than an LF, found in the same
    // pass: only those can join text.
    joins_.clear();
    const uint64_t cr = broadcast('\r'), lf = broadcast('\n');
    const uint64_t f = broadcast(static_cast<unsigned char>(k_.front()) | 0x20);
    const uint64_t l = broadcast(static_cast<unsigned char>(k_.back()) | 0x20);
    const size_t n = stored.size();
    size_t i = 0;
    for (; i + m + 7 < n && i + 9 <= n; i += 8) {
      const uint64_t w = load(begin + i);
      uint64_t hit = zeroBytes(((w | kCaseBits) ^ f) | ((load(begin + i + m - 1) | kCaseBits) ^ l));
      while (hit != 0) {
        check(begin + i + static_cast<size_t>(std::countr_zero(hit) / 8));
        hit &= hit - 1;
      }
      uint64_t join = zeroBytes(w ^ cr) & ~zeroBytes(load(begin + i + 1) ^ lf);
      while (join != 0) {
        joins_.push_back(begin + i + static_cast<size_t>(std::countr_zero(join) / 8));
        join &= join - 1;
      }
    }
    for (; i < n; ++i) {
      if (i + m <= n) check(begin + i);
      if (begin[i] == '\r' && (i + 1 == n || begin[i + 1] != '\n')) joins_.push_back(begin + i);
    }
    // Around each CR that joins text: the stretch of m - 1 other bytes on
    // either side holds every place that runs over it.
    const char* done = begin;  // joins inside a run already searched
    for (const char* c : joins_) {
      if (c < done) continue;
      const char* after = c;
      while (after < end && *after == '\r') ++after;
      done = after;
      if (after == end || *after == '\n') continue;
      const char* lo = c;
      for (size_t k = 0; lo > begin && k + 1 < m;) {
        if (*--lo != '\r') ++k;
      }
      const char* hi = after;
      for (size_t k = 0; hi < end && k + 1 < m; ++hi) {
        if (*hi != '\r') ++k;
      }
      for (const char* at = lo; at < hi; ++at) {
        span s;
        if (matchesAround(at, begin, end, true, &s) && s.first < c && s.last > c) add(s);
      }
    }
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  size_t Size() const { return k_.size(); }

 private:
  // Characters outside ASCII whose lower case is ASCII (U+0130 and U+212A,
  // as UTF-8).
  static bool mayLowerToASCII(std::string_view s) {
    if (text::IsASCII(s)) return false;
    return s.find("\xC4\xB0") != std::string_view::npos ||
           s.find("\xE2\x84\xAA") != std::string_view::npos;
  }

  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

  // How often a byte turns up in file descriptions, roughly: the rarest of
  // a keyword's bytes stops memchr least often.
  static int commonness(char c) {
    static constexpr std::string_view kByFrequency = " etaoinsrhldcumfpgwybvkxjqz";
    size_t at = kByFrequency.find(c);
    if (at != std::string_view::npos) return 100 - static_cast<int>(at);
    if (c >= '0' && c <= '9') return 60;
    return 30;  // punctuation
  }

  // The places of the keyword's rare byte in a text, in either case, in
  // order: one memchr stream per case, each moved on only when its place
  // has been used, so a case that is rare in the text costs one call.
  class rareBytes {
   public:
    rareBytes(const keywordMatcher& m, const char* begin, const char* end) : end_(end) {
      lo_ = m.k_[m.rare_];
      up_ = lo_ >= 'a' && lo_ <= 'z' ? static_cast<char>(lo_ - 'a' + 'A') : lo_;
      nextLo_ = find(begin, lo_);
      nextUp_ = up_ == lo_ ? nullptr : find(begin, up_);
    }
    // The next place; nullptr after the last.
    const char* Next() {
      const char* at;
      if (nextLo_ && (!nextUp_ || nextLo_ < nextUp_)) {
        at = nextLo_;
        nextLo_ = find(at + 1, lo_);
      } else {
        at = nextUp_;
        if (at) nextUp_ = find(at + 1, up_);
      }
      return at;
    }

   private:
    const char* find(const char* from, char c) const {
      return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end_ - from)));
    }
    const char* end_;
    char lo_, up_;
    const char* nextLo_;
    const char* nextUp_;
  };

  bool scan(std::string_view hay) const {
    const char* const begin = hay.data();
    const char* const end = begin + hay.size();
    if (hay.size() < k_.size()) return false;
    // A name is shorter than the setting up of two memchr calls is worth.
    if (hay.size() < 64) {
      for (const char* at = begin; at < end; ++at) {
        if (lower(*at) == k_[rare_] && matchesAround(at, begin, end, false)) return true;
      }
      return false;
    }
    rareBytes rare(*this, begin, end);
    for (const char* at = rare.Next(); at; at = rare.Next()) {
      if (matchesAround(at, begin, end, false)) return true;
    }
    return false;
  }

  struct span {
    const char* first;
    const char* last;
  };

  static constexpr uint64_t kCaseBits = 0x2020202020202020ULL;
  static uint64_t broadcast(unsigned char c) { return 0x0101010101010101ULL * c; }
  static uint64_t load(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Bytes in text order, the first lowest, whatever the machine's order.
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
    return v;
  }
  // The top bit of every byte of v that is zero, and of no other.
  static uint64_t zeroBytes(uint64_t v) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((v & kLow7) + kLow7) | v | kLow7);
  }
  static const char* find(const char* from, const char* end, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
  }

  // The keyword with its rare byte at at: the bytes before it and after it,
  // CRs passed over where they are skipped. where, when given, gets the
  // keyword's first and last byte.
  bool matchesAround(const char* at, const char* begin, const char* end, bool skipCR,
                     span* where = nullptr) const {
    if (lower(*at) != k_[rare_]) return false;
    const char* p = at;
    for (size_t i = rare_; i > 0; --i) {
      do {
        if (p == begin) return false;
        --p;
      } while (skipCR && *p == '\r');
      if (lower(*p) != k_[i - 1]) return false;
    }
    const char* first = p;
    p = at;
    for (size_t i = rare_ + 1; i < k_.size(); ++i) {
      do {
        if (++p == end) return false;
      } while (skipCR && *p == '\r');
      if (lower(*p) != k_[i]) return false;
    }
    if (where) *where = {first, p};
    return true;
  }

  std::string k_;
  bool plain_ = true;
  size_t rare_ = 0;
  mutable std::vector<const char*> joins_;  // Places' scratch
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
    return glob_.Match(p.DisplayName()) || glob_.Match(p.ShortName()) ? Yes : No;
  }

 private:
  Glob glob_;
};

class refuseAll final : public Prefilter {
 public:
  Verdict Judge(EntryPeek&) override { return No; }
};

// The keyword search's prefilter is the keyword test itself, on the
// record's names and its stored description: exact, so no entry it keeps
// is decoded twice and none it refuses is decoded at all. The keyword's
// places in an area's text file are found in one pass when the area
// starts; a description or a long name read from the text file is then a
// piece of it that holds a place or not.
class keywordFilter final : public Prefilter {
 public:
  explicit keywordFilter(std::string_view k) : m_(k) {}

  void StartArea(const AreaPeek& area) override {
    text_ = area.Text();
    m_.Places(text_, places_);
  }

  Verdict Judge(EntryPeek& p) override {
    if (m_.InText(p.ShortName())) return Yes;
    if (holds(p.StoredDescription(), true)) return Yes;
    std::string_view name = p.DisplayName();
    // A name decoded as it is stored is a piece of the text file; a name
    // from the directory, or one that decoding changed, is not.
    if (name.data() >= text_.data() && name.data() + name.size() <= text_.data() + text_.size()) {
      return holds(name, false) ? Yes : No;
    }
    return m_.InText(name) ? Yes : No;
  }

 private:
  // Whether the piece of the text file holds a place of the keyword; with
  // crs false, only one without CRs inside.
  bool holds(std::string_view piece, bool crs) const {
    if (piece.empty() || places_.empty()) return false;
    const auto from = static_cast<uint32_t>(piece.data() - text_.data());
    const auto to = static_cast<uint32_t>(from + piece.size());
    auto it = std::ranges::lower_bound(places_, std::pair<uint32_t, uint32_t>{from, 0});
    for (; it != places_.end() && it->first < to; ++it) {
      if (it->second <= to && (crs || it->second - it->first == m_.Size())) return true;
    }
    return false;
  }

  keywordMatcher m_;
  std::string_view text_;
  std::vector<std::pair<uint32_t, uint32_t>> places_;
};

}  // namespace

std::unique_ptr<Prefilter> DaysPrefilter(int days) { return std::make_unique<daysFilter>(days); }

std::unique_ptr<Prefilter> KeywordPrefilter(std::string_view keyword) {
  keywordMatcher m(keyword);
  if (m.Empty()) return std::make_unique<refuseAll>();
  // Outside printable ASCII the stored bytes say nothing until decoded.
  if (!m.Plain()) return nullptr;
  return std::make_unique<keywordFilter>(keyword);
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
  keywordMatcher m(keyword);
  return m.InText(e.DisplayName()) || m.InText(e.ShortName()) || m.InText(e.Description());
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
