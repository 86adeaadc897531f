// Field codecs for the BBS's packed records: length-prefixed CP437 text,
// zero-terminated descriptions, fixed-width screen cells and little-endian
// integers at any offset. Records and byte buffers are std::string /
// std::string_view; none of these fail, bad or short input has a defined
// result.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace elebbs {

// out = text, growing out's storage to text's size exactly where it must
// grow (an assignment would double a short string's capacity, and a search
// result holds tens of thousands of names).
inline void assignExact(std::string& out, std::string_view text) {
  if (out.capacity() >= text.size()) {
    out.assign(text);
  } else {
    out = std::string(text);
  }
}

// A text field of 1 + capacity bytes: length byte, then CP437 text.
std::string pascalString(std::string_view field);
// pascalString into out, reusing its storage.
void assignPascal(std::string& out, std::string_view field);
// Rewrites the whole field: length, text cut to capacity, zero fill.
void putPascal(char* field, size_t fieldLen, std::string_view text);
inline void putPascal(std::string& record, size_t off, size_t fieldLen, std::string_view text) {
  putPascal(record.data() + off, fieldLen, text);
}

// A text field kept as its record stores it, a length byte and up to
// Capacity CP437 bytes, and decoded (as pascalString does) when asked:
// file headers carry fields the door never shows, and a search may keep
// tens of thousands of headers, each of which would otherwise hold them as
// strings of their own.
template <size_t Capacity>
class PascalText {
 public:
  PascalText() = default;
  // Text (UTF-8) stored as CP437, cut to the capacity.
  PascalText(std::string_view text) { putPascal(raw_.data(), raw_.size(), text); }
  PascalText(const std::string& text) : PascalText(std::string_view(text)) {}
  PascalText(const char* text) : PascalText(std::string_view(text)) {}
  // The field's bytes as a record holds them; a shorter field is zero
  // filled.
  static PascalText FromField(std::string_view field) {
    PascalText t;
    std::memcpy(t.raw_.data(), field.data(), std::min(field.size(), t.raw_.size()));
    return t;
  }

  std::string str() const { return pascalString(std::string_view(raw_.data(), raw_.size())); }
  operator std::string() const { return str(); }
  bool empty() const { return raw_[0] == 0; }

  friend bool operator==(const PascalText& a, const PascalText& b) { return a.str() == b.str(); }
  friend bool operator==(const PascalText& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const PascalText& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& os, const PascalText& t) { return os << t.str(); }

 private:
  std::array<char, Capacity + 1> raw_{};
};

// N text fields of one capacity that records mostly leave empty (a file's
// keywords): no storage at all while every one is empty, one block for
// all of them otherwise. An empty field keeps nothing of its bytes.
template <size_t Capacity, size_t N>
class PascalTexts {
 public:
  using Texts = std::array<PascalText<Capacity>, N>;

  PascalTexts() = default;
  PascalTexts(std::initializer_list<PascalText<Capacity>> texts) {
    size_t i = 0;
    for (const auto& t : texts) {
      if (i < N) Set(i++, t);
    }
  }
  PascalTexts(const PascalTexts& o) : all_(o.all_ ? std::make_unique<Texts>(*o.all_) : nullptr) {}
  PascalTexts(PascalTexts&&) noexcept = default;
  PascalTexts& operator=(const PascalTexts& o) {
    if (this != &o) all_ = o.all_ ? std::make_unique<Texts>(*o.all_) : nullptr;
    return *this;
  }
  PascalTexts& operator=(PascalTexts&&) noexcept = default;

  static constexpr size_t size() { return N; }
  const PascalText<Capacity>& operator[](size_t i) const {
    static const PascalText<Capacity> none;
    return all_ ? (*all_)[i] : none;
  }
  void Set(size_t i, const PascalText<Capacity>& t) {
    if (t.empty()) {
      if (all_) (*all_)[i] = PascalText<Capacity>();
      return;
    }
    if (!all_) all_ = std::make_unique<Texts>();
    (*all_)[i] = t;
  }

  friend bool operator==(const PascalTexts& a, const PascalTexts& b) {
    for (size_t i = 0; i < N; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }
  friend std::ostream& operator<<(std::ostream& os, const PascalTexts& t) {
    for (size_t i = 0; i < N; ++i) os << (i ? ", " : "") << '"' << t[i] << '"';
    return os;
  }

 private:
  std::unique_ptr<Texts> all_;
};

// The bytes up to the first zero byte, with every CR left out.
std::string filterDesc(std::string_view bytes);
// Zero-terminated CP437 text as UTF-8; CR LF line ends come out as LF.
std::string readCString(std::string_view buffer);
// readCString into out, reusing its storage.
void assignCString(std::string& out, std::string_view buffer);

// What one pass over zero-terminated stored text finds, for readers that
// look at many descriptions and names: the text (the bytes before the
// first zero byte, or all of them), whether every byte of it is ASCII,
// whether it holds a CR, and whether dropping its CRs would join two other
// bytes (a run of CRs followed by a byte that is not an LF).
struct StoredText {
  std::string_view text;
  bool ascii = true;
  bool cr = false;
  bool crJoins = false;
};
StoredText scanStored(std::string_view buffer);

// Exactly width bytes: cut with the last byte replaced by mark, or padded
// with spaces. Empty for a width below 1.
std::string truncateCP437(std::string_view bytes, int width, char mark);
// UTF-8 text as CP437 of exactly width columns; a cut ends in ".".
std::string PadCP437(std::string_view text, int width);
// As PadCP437 for file names: a cut ends in ">".
std::string PadName(std::string_view text, int width);

// Position of the first b in buffer, or -1.
int indexByte(std::string_view buffer, char b);

inline uint16_t u16(std::string_view rec, size_t off) {
  return static_cast<uint16_t>(static_cast<unsigned char>(rec[off]) |
                               static_cast<unsigned char>(rec[off + 1]) << 8);
}
inline uint32_t u32(std::string_view rec, size_t off) {
  return static_cast<uint32_t>(static_cast<unsigned char>(rec[off])) |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(rec[off + 3])) << 24;
}
inline int32_t i32(std::string_view rec, size_t off) { return static_cast<int32_t>(u32(rec, off)); }
inline void putU16(std::string& rec, size_t off, uint16_t v) {
  rec[off] = static_cast<char>(v & 0xFF);
  rec[off + 1] = static_cast<char>(v >> 8);
}
inline void putU32(std::string& rec, size_t off, uint32_t v) {
  for (int k = 0; k < 4; ++k) rec[off + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace elebbs
