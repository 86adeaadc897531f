#include "elebbs/codec.h"

#include <algorithm>
#include <cstring>

#include "base/cp437.h"

namespace elebbs {

std::string pascalString(std::string_view field) {
  std::string out;
  assignPascal(out, field);
  return out;
}

void assignPascal(std::string& out, std::string_view field) {
  out.clear();
  if (field.empty()) return;
  size_t n = static_cast<unsigned char>(field[0]);
  // A damaged length byte must never read past the field.
  n = std::min(n, field.size() - 1);
  base::appendCP437(out, field.substr(1, n));
}

void putPascal(char* field, size_t fieldLen, std::string_view text) {
  if (fieldLen == 0) return;
  std::string enc = base::stringToCP437(text);
  size_t n = std::min(enc.size(), fieldLen - 1);
  field[0] = static_cast<char>(n);
  std::memcpy(field + 1, enc.data(), n);
  std::memset(field + 1 + n, 0, fieldLen - 1 - n);
}

std::string readCString(std::string_view buffer) {
  std::string out;
  assignCString(out, buffer);
  return out;
}

void assignCString(std::string& out, std::string_view buffer) {
  out.clear();
  StoredText st = scanStored(buffer);
  if (st.ascii && !st.cr) {
    out.assign(st.text);
    return;
  }
  // Sized once: growing by appends would leave up to half of every
  // description unused, and an area holds tens of thousands of them.
  // (Dropping CRs only shortens ASCII text; a few bytes spare are fine.)
  size_t size = st.text.size();
  if (!st.ascii) {
    size = base::utf8LenOfCP437(st.text) -
           static_cast<size_t>(std::count(st.text.begin(), st.text.end(), '\r'));
  }
  out.reserve(size);
  // The text between CRs goes over whole, not byte by byte.
  std::string_view rest = st.text;
  for (;;) {
    size_t cr = rest.find('\r');
    base::appendCP437(out, rest.substr(0, cr));
    if (cr == std::string_view::npos) return;
    rest.remove_prefix(cr + 1);
  }
}

StoredText scanStored(std::string_view buffer) {
  StoredText st;
  st.text = buffer.substr(0, buffer.find('\0'));
  // One pass for both, with no early way out, which the compiler
  // vectorises.
  unsigned char any = 0, cr = 0;
  for (char c : st.text) {
    any |= static_cast<unsigned char>(c);
    cr |= static_cast<unsigned char>(c == '\r');
  }
  st.ascii = any < 0x80;
  st.cr = cr != 0;
  return st;
}

}  // namespace elebbs
