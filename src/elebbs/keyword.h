// The keyword search's matcher: a keyword found in a text as a caller reads
// it, letter case ignored under the one case fold (base::FoldRune). One
// matcher answers every question the door asks of a keyword: is it in a
// name, is it in a description, where in a whole text file's worth of
// descriptions does it stand, and where in a shown text to colour it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// A run of bytes of a text: where it starts and how long it is.
struct Span {
  size_t At = 0, Len = 0;
  bool operator==(const Span&) const = default;
};

class KeywordMatcher {
 public:
  // The keyword without surrounding white space; an empty one matches
  // nothing.
  explicit KeywordMatcher(std::string_view keyword);

  bool Empty() const { return k_.empty(); }
  // In UTF-8 text (a name).
  bool In(std::string_view text) const;
  // The same, for a caller that knows whether the text is ASCII: a search
  // tests two names of every record it reads.
  bool In(std::string_view text, bool ascii) const;
  // In CP437 text, one byte a character (a description as an entry keeps
  // it).
  bool InCP437(std::string_view text) const;

  // A place in a block of CP437 text where the keyword matches once the
  // block's CRs are left out: the offset of its first character and the
  // offset just past its last.
  struct Hit {
    uint32_t Start = 0, End = 0;
  };
  // Every such place in block (at most 4 GiB), in order: a hit at each
  // offset where a match starts, overlapping ones included, so that any
  // part of the block cut out later finds the matches that lie wholly in
  // it. A later hit never ends before an earlier one. hits is cleared
  // first; its storage is kept.
  void Scan(std::string_view block, std::vector<Hit>& hits) const;

  // Where the keyword matches in UTF-8 text, as byte spans, left to right
  // and not overlapping; for a screen that colours them.
  std::vector<Span> Spans(std::string_view text) const;

 private:
  template <bool kSkipCR, typename F>
  void scan(const unsigned char* p, size_t n, F&& found) const;
  template <bool kSkipCR>
  bool matchAt(const unsigned char* p, size_t n, size_t q, Hit& hit) const;

  std::u32string k_;                // folded
  const char32_t* fold_ = nullptr;  // by CP437 byte, its character folded
  // The keyword is looked for from the pair of neighbouring characters
  // least common in descriptions: pair_ and pair_ + 1 (or the one
  // character of a keyword of one), each as the CP437 bytes that fold to
  // it, repeated to fill the slots.
  size_t pair_ = 0;
  std::array<unsigned char, 4> first_{}, second_{};
  bool anySecond_ = false;  // a keyword of one character: no second byte
  bool spelt_ = false;      // whether CP437 can spell the keyword at all
  bool slotted_ = true;     // whether the slots hold every byte of the pair
  bool twoSlots_ = false;   // whether the first two slots of each do
};

// The keyword's spans in a UTF-8 text (see KeywordMatcher::Spans).
std::vector<Span> KeywordSpans(std::string_view keyword, std::string_view text);

}  // namespace elebbs
