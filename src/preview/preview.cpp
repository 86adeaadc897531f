#include "preview/preview.h"

#include <algorithm>
#include <cstring>

#include "base/clean.h"
#include "base/cp437.h"
#include "base/text.h"
#include "preview/archive.h"
#include "sys/fs.h"

namespace preview {

namespace {

// How much of the file decides its kind: a text file's first 4 KB, and room
// for a JPEG's size, which comes after its EXIF block (up to 64 KB each).
constexpr size_t kTextHead = 4096;
constexpr size_t kPictureHead = 256 << 10;

std::string extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos) {
    return "";
  }
  return base::ToUpperASCII(name.substr(dot + 1));
}

bool oneOf(std::string_view ext, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

bool archiveName(std::string_view ext) {
  return oneOf(ext, {"ZIP", "7Z", "RAR", "LHA", "LZH", "CAB", "TAR", "TGZ", "GZ", "TBZ", "TBZ2",
                     "BZ2", "TXZ", "XZ", "ISO"});
}

bool textName(std::string_view ext) {
  return oneOf(ext, {"TXT", "NFO", "DIZ", "DOC", "1ST", "ME", "ASC", "ANS"});
}

// A UTF-8 sequence cut by the end of a piece: how many bytes at its end
// belong to one (0 when it ends on a whole character).
size_t cutSequence(std::string_view s) {
  for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    auto b = static_cast<unsigned char>(s[s.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

base::Result<std::string> readHead(Source& src, size_t n) {
  std::string buf(static_cast<size_t>(std::min<uint64_t>(n, src.Size())), '\0');
  size_t got = 0;
  while (got < buf.size()) {
    auto r = src.ReadAt(got, buf.data() + got, buf.size() - got);
    if (!r) return std::unexpected(r.error());
    if (*r == 0) break;
    got += *r;
  }
  buf.resize(got);
  return buf;
}

// Why a read failed, without the path: the caller is shown the file's name,
// never the BBS's directories.
std::string reason(const base::Error& e) {
  base::Error root = e;
  while (!root.Cause().Empty()) root = root.Cause();
  return root.Text();
}

std::string sizeLine(uint64_t size) { return Comma(size) + (size == 1 ? " byte" : " bytes"); }

std::string factsLine(const FileFacts& file, Source& src) {
  std::string s = "File size: " + sizeLine(src.Size());
  if (!file.date.empty()) s += "   Date: " + file.date;
  return s + "\n";
}

std::string describeText(const FileFacts& file, Source& src, const Limits& limits) {
  auto data = readHead(src, limits.maxText);
  if (!data) return Shown(file.name, false) + ": cannot be read: " + reason(data.error()) + "\n";
  const bool more = src.Size() > data->size();
  if (more) data->resize(data->size() - cutSequence(*data));
  const size_t shown = data->size();
  // One character set for the whole text, as for a viewer's output; the
  // pager then takes out escape sequences and control bytes.
  std::string out = base::readsAsUTF8(*data) ? std::move(*data) : base::cp437ToString(*data);
  if (more) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "(the first " + sizeLine(shown) + " of " + sizeLine(src.Size()) + " are shown)\n";
  }
  return out;
}

// Whether every byte of the file is 0. The head is at hand; the rest is
// read a block at a time, and only while it stays zero, so a real file
// costs no more than its head.
bool onlyZeros(Source& src, std::string_view head) {
  auto zero = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; });
  };
  // Past this, a file of zeros is left to the usual description: reading
  // gigabytes to say so is not worth the caller's wait.
  constexpr uint64_t kMostScanned = uint64_t{64} << 20;
  if (!zero(head) || src.Size() > kMostScanned) return false;
  std::string block(64 << 10, '\0');
  for (uint64_t at = head.size(); at < src.Size();) {
    auto r = src.ReadAt(at, block.data(), block.size());
    if (!r || *r == 0) return false;
    if (!zero(std::string_view(block.data(), *r))) return false;
    at += *r;
  }
  return true;
}

}  // namespace

base::Result<size_t> BytesSource::ReadAt(uint64_t offset, char* buf, size_t n) {
  if (offset >= bytes_.size()) return size_t{0};
  const auto at = static_cast<size_t>(offset);  // below the size, so it fits
  size_t k = std::min(n, bytes_.size() - at);
  std::memcpy(buf, bytes_.data() + at, k);
  return k;
}

base::Result<size_t> FileSource::ReadAt(uint64_t offset, char* buf, size_t n) {
  auto r = sys::ReadAt(path_, offset, n);
  if (!r) return std::unexpected(r.error());
  std::memcpy(buf, r->data(), r->size());
  return r->size();
}

std::string Comma(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Shown(std::string_view bytes, bool keepLF) {
  return base::cleanText(base::readsAsUTF8(bytes) ? std::string(bytes) : base::cp437ToString(bytes),
                         keepLF);
}

bool LooksLikeText(std::string_view head) {
  size_t odd = 0;
  for (char c : head) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0) return false;
    // Tab, LF, FF, CR, ESC (ANSI art) and the DOS end-of-file mark are
    // text's own; other control bytes are a binary's.
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r' && b != 0x1B && b != 0x1A) {
      ++odd;
    }
  }
  return odd * 100 <= head.size();
}

Kind Guess(std::string_view name, std::string_view head) {
  if (!DescribePicture(head).empty()) return Kind::Picture;
  std::string ext = extension(name);
  if (archiveName(ext)) return Kind::Archive;
  if (textName(ext) || (!head.empty() && LooksLikeText(head.substr(0, kTextHead)))) {
    return Kind::Text;
  }
  return Kind::Other;
}

std::string Describe(const FileFacts& file, Source& src, const Limits& limits) {
  auto head = readHead(src, kPictureHead);
  if (!head) return Shown(file.name, false) + ": cannot be read: " + reason(head.error()) + "\n";
  const std::string title = Shown(file.name, false);
  // Nothing to look inside: said plainly, not as an empty archive's or an
  // empty text's listing.
  if (src.Size() == 0) return title + ": No preview: the file is empty\n" + factsLine(file, src);
  if (onlyZeros(src, *head)) {
    return title + ": No preview: the file holds only zero bytes\n" + factsLine(file, src);
  }
  switch (Guess(file.name, *head)) {
    case Kind::Picture:
      return title + ": " + DescribePicture(*head) + factsLine(file, src);
    case Kind::Text:
      return describeText(file, src, limits);
    case Kind::Archive: {
      ArchiveListing l = ListArchive(src, limits);
      if (l.recognised) return title + ": " + l.text;
      return title + ": not an archive libarchive can read (" + l.text + ")\n" +
             factsLine(file, src);
    }
    case Kind::Other:
      break;
  }
  // A self-extracting archive is a program with an archive inside.
  if (ArchiveListing l = ListArchive(src, limits); l.recognised) return title + ": " + l.text;
  return title + ": No preview for this kind of file\n" + factsLine(file, src);
}

}  // namespace preview
