#include "elebbs/keyword.h"

#include "base/cp437.h"
#include "base/text.h"

namespace elebbs {

namespace {

// By CP437 byte, its character folded: descriptions are matched as stored,
// one byte a character, so no rule about which characters fold into which
// is needed beyond the one fold.
const std::array<char32_t, 256>& folded() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> t{};
    for (size_t b = 0; b < t.size(); ++b) {
      const char32_t c =
          b < 0x80 ? static_cast<char32_t>(b) : base::CP437High(static_cast<int>(b - 0x80));
      t[b] = base::FoldRune(c);
    }
    return t;
  }();
  return table;
}

// How often a character turns up in file descriptions, roughly: the
// keyword is looked for from its rarest pair of neighbours, which stops the
// scan least often.
int commonness(char32_t c) {
  static constexpr std::string_view kByFrequency = " etaoinsrhldcumfpgwybvkxjqz";
  if (c < 0x80) {
    size_t at = kByFrequency.find(static_cast<char>(c));
    if (at != std::string_view::npos) return 100 - static_cast<int>(at);
    if (c >= '0' && c <= '9') return 60;
    return 30;  // punctuation
  }
  return 10;
}

// How many CP437 bytes fold to c; the first of them are put in the slots,
// repeated to fill them.
size_t bytesFor(char32_t c, std::array<unsigned char, 4>& slots) {
  size_t n = 0;
  const auto& f = folded();
  for (size_t b = 0; b < f.size(); ++b) {
    if (f[b] != c) continue;
    if (n < slots.size()) slots[n] = static_cast<unsigned char>(b);
    ++n;
  }
  for (size_t i = n; n != 0 && i < slots.size(); ++i) slots[i] = slots[0];
  return n;
}

// Bytes looked at by one round of the scan: a fixed count, so that the
// compiler turns the round into vector instructions by itself.
constexpr size_t kBlock = 64;

}  // namespace

KeywordMatcher::KeywordMatcher(std::string_view keyword) : fold_(folded().data()) {
  const std::string_view k = base::TrimSpace(keyword);
  for (size_t i = 0; i < k.size();) k_.push_back(base::FoldRune(base::DecodeUTF8(k, i)));
  if (k_.empty()) return;
  anySecond_ = k_.size() == 1;
  for (size_t i = 1; i + 1 < k_.size(); ++i) {
    if (commonness(k_[i]) + commonness(k_[i + 1]) <
        commonness(k_[pair_]) + commonness(k_[pair_ + 1])) {
      pair_ = i;
    }
  }
  const size_t firsts = bytesFor(k_[pair_], first_);
  const size_t seconds = anySecond_ ? 1 : bytesFor(k_[pair_ + 1], second_);
  // A character spelt by more bytes than the slots hold (none is, in
  // CP437) is looked for a place at a time.
  slotted_ = firsts <= first_.size() && seconds <= second_.size();
  twoSlots_ = firsts <= 2 && seconds <= 2;
  // A character that no CP437 byte spells rules out every CP437 text.
  spelt_ = true;
  for (char32_t c : k_) {
    std::array<unsigned char, 4> slots{};
    spelt_ = spelt_ && bytesFor(c, slots) != 0;
  }
}

template <bool kSkipCR>
bool KeywordMatcher::matchAt(const unsigned char* p, size_t n, size_t q, Hit& hit) const {
  const char32_t* const f = fold_;
  if ((kSkipCR && p[q] == '\r') || f[p[q]] != k_[pair_]) return false;
  size_t i = q;
  for (size_t j = pair_; j-- > 0;) {
    do {
      if (i == 0) return false;
      --i;
    } while (kSkipCR && p[i] == '\r');
    if (f[p[i]] != k_[j]) return false;
  }
  size_t e = q;
  for (size_t j = pair_ + 1; j < k_.size(); ++j) {
    do {
      if (++e >= n) return false;
    } while (kSkipCR && p[e] == '\r');
    if (f[p[e]] != k_[j]) return false;
  }
  hit = {static_cast<uint32_t>(i), static_cast<uint32_t>(e + 1)};
  return true;
}

namespace {

// Marks the places of one round where the pair can start: c is one of the
// first character's bytes and the byte after it one of the second's (or a
// CR, where those are left out, or anything for a keyword of one
// character). Slots compares as many of each: 2 serves nearly every
// keyword (a letter's two cases), and halves the work of a round.
template <bool kSkipCR, size_t kSlots>
bool markRound(const unsigned char* __restrict s, unsigned char* __restrict mark,
               const std::array<unsigned char, 4>& first,
               const std::array<unsigned char, 4>& second, int any) {
  const unsigned char a0 = first[0], a1 = first[1], a2 = first[kSlots - 2], a3 = first[kSlots - 1];
  const unsigned char b0 = second[0], b1 = second[1], b2 = second[kSlots - 2],
                      b3 = second[kSlots - 1];
  for (size_t j = 0; j < kBlock; ++j) {
    const unsigned char c = s[j], d = s[j + 1];
    int a = (c == a0) | (c == a1);
    int b = (d == b0) | (d == b1) | (kSkipCR && d == '\r') | any;
    if constexpr (kSlots == 4) {
      a |= (c == a2) | (c == a3);
      b |= (d == b2) | (d == b3);
    }
    mark[j] = static_cast<unsigned char>(a & b);
  }
  unsigned char seen = 0;
  for (size_t j = 0; j < kBlock; ++j) seen |= mark[j];
  return seen != 0;
}

}  // namespace

// found(hit) is told each match in order, and ends the scan by answering
// true. Places are tried where the pair's first character stands and the
// byte after it is the second (or, where CRs are left out, a CR that may
// lie between them); a round of kBlock places is marked at once and only
// its marks are checked.
template <bool kSkipCR, typename F>
void KeywordMatcher::scan(const unsigned char* p, size_t n, F&& found) const {
  const size_t m = k_.size();
  if (!spelt_ || n < m) return;
  // The pair's first character has pair_ characters before it and m -
  // pair_ - 1 after it.
  const size_t hi = n - (m - pair_ - 1);
  size_t q = pair_;
  const int any = anySecond_ ? 1 : 0;
  Hit hit;
  unsigned char mark[kBlock];
  for (; slotted_ && q + kBlock <= hi && q + kBlock < n; q += kBlock) {
    const bool marked = twoSlots_ ? markRound<kSkipCR, 2>(p + q, mark, first_, second_, any)
                                  : markRound<kSkipCR, 4>(p + q, mark, first_, second_, any);
    if (!marked) continue;
    for (size_t j = 0; j < kBlock; ++j) {
      if (mark[j] != 0 && matchAt<kSkipCR>(p, n, q + j, hit) && found(hit)) return;
    }
  }
  // The rest, and short texts (names), a place at a time.
  const char32_t first = k_[pair_];
  for (; q < hi; ++q) {
    if (fold_[p[q]] == first && matchAt<kSkipCR>(p, n, q, hit) && found(hit)) return;
  }
}

bool KeywordMatcher::InCP437(std::string_view text) const {
  bool in = false;
  scan<false>(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
              [&in](const Hit&) { return in = true; });
  return in;
}

void KeywordMatcher::Scan(std::string_view block, std::vector<Hit>& hits) const {
  hits.clear();
  scan<true>(reinterpret_cast<const unsigned char*>(block.data()), block.size(),
             [&hits](const Hit& h) {
               hits.push_back(h);
               return false;
             });
}

bool KeywordMatcher::In(std::string_view text) const { return In(text, base::IsASCII(text)); }

bool KeywordMatcher::In(std::string_view text, bool ascii) const {
  if (k_.empty()) return false;
  // ASCII is spelt alike in CP437 and UTF-8.
  if (ascii) return InCP437(text);
  std::u32string runes;
  runes.reserve(text.size());
  for (size_t i = 0; i < text.size();) runes.push_back(base::FoldRune(base::DecodeUTF8(text, i)));
  return runes.find(k_) != std::u32string::npos;
}

std::vector<Span> KeywordMatcher::Spans(std::string_view text) const {
  std::vector<Span> out;
  if (k_.empty()) return out;
  std::u32string runes;
  std::vector<size_t> at;  // each character's first byte, and the text's end
  for (size_t i = 0; i < text.size();) {
    at.push_back(i);
    runes.push_back(base::FoldRune(base::DecodeUTF8(text, i)));
  }
  at.push_back(text.size());
  for (size_t from = 0;;) {
    const size_t found = runes.find(k_, from);
    if (found == std::u32string::npos) break;
    out.push_back({at[found], at[found + k_.size()] - at[found]});
    from = found + k_.size();
  }
  return out;
}

std::vector<Span> KeywordSpans(std::string_view keyword, std::string_view text) {
  return KeywordMatcher(keyword).Spans(text);
}

}  // namespace elebbs
