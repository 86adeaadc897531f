// The built-in viewer: what V shows when brovex.ini names no viewer
// command. It looks inside the selected file and describes it as text for
// the pager: an archive's members (through libarchive), a text file's text,
// a picture's kind, size and colours, or a line saying there is no preview.
// Nothing is extracted to disk and nothing is run.
//
// Uploads are hostile as often as not, so everything here is bounded: the
// text it keeps, the members it lists, the time it takes; and it reads the
// file only through a Source, so tests and the fuzzer give it bytes of
// their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "sys/clock.h"

namespace preview {

// The bytes looked at: a file on disk, or bytes in memory.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() = 0;
  // Up to n bytes from offset on into buf; fewer at the end, 0 past it.
  virtual base::Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) = 0;
};

class BytesSource : public Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() override { return bytes_.size(); }
  base::Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override;

 private:
  std::string_view bytes_;
};

// A file read through the sys seam, a piece at a time.
class FileSource : public Source {
 public:
  // size: as the file system gave it when the file was found.
  FileSource(std::string path, uint64_t size) : path_(std::move(path)), size_(size) {}
  uint64_t Size() override { return size_; }
  base::Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override;

 private:
  std::string path_;
  uint64_t size_;
};

struct Limits {
  // Text shown of a text file.
  size_t maxText = size_t{4} << 20;
  // Members listed of an archive; the rest are counted.
  size_t maxMembers = 5000;
  // A FILE_ID.DIZ inside an archive is read up to this.
  size_t maxDiz = 64 << 10;
  // Where set, a FILE_ID.DIZ that holds ANSI escape sequences is handed
  // over here as its bytes, to be drawn as art, and left out of the text.
  std::string* artDiz = nullptr;
  // How long looking inside may take, on the clock below.
  sys::Duration time = std::chrono::seconds(10);
  sys::TimeSource* clock = nullptr;  // the wall clock when not set
};

// What the browser knows of the file besides its bytes.
struct FileFacts {
  std::string name;  // as the caller knows it: the long name, else the short
  std::string date;  // the file's date as the browser shows it
};

// The pager's text (UTF-8, lines ended by LF) describing the file.
std::string Describe(const FileFacts& file, Source& src, const Limits& limits = {});

// Parts of Describe, for tests and the fuzzer.
enum class Kind { Picture, Archive, Text, Other };
// Kind by name and first bytes: a picture by its signature; an archive by
// its name's extension; text by extension or by head reading as text;
// Other for the rest (which Describe still offers to libarchive, as a
// self-extracting archive is an .EXE).
Kind Guess(std::string_view name, std::string_view head);
// Whether head (the first bytes of a file) reads as text: no NUL, and
// hardly any control byte that text files do not hold.
bool LooksLikeText(std::string_view head);
// A picture's lines from its first bytes; empty when head is no GIF, PNG,
// JPEG or BMP.
std::string DescribePicture(std::string_view head);

// Bytes as shown: UTF-8 when valid, else CP437; cleaned of control bytes
// and escape sequences (line feeds kept when keepLF).
std::string Shown(std::string_view bytes, bool keepLF);

}  // namespace preview
