// Archives made in the tests through libarchive's writers (ZIP, 7-Zip, tar
// with or without a compressor, ISO 9660), and ZIP bytes laid out by hand
// where a test needs what no writer makes: a directory that promises more
// than its data holds, names with escape sequences, a cut-off file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace testsupport {

struct Member {
  std::string name;
  std::string data;
  bool dir = false;
  time_t mtime = 741484800;  // 1993-07-01 00:00 UTC
};

enum class ArchiveKind { Zip, SevenZip, Tar, TarGz, TarBz2, TarXz, Iso };

// The archive's bytes; "" when libarchive cannot write the kind here.
std::string MakeArchive(ArchiveKind kind, const std::vector<Member>& members);

// A ZIP laid out byte by byte: stored members, each with the sizes given
// (which need not be the data's: a bomb's directory promises gigabytes).
struct ZipMember {
  std::string name;
  std::string data;
  int64_t size = -1;  // the declared uncompressed size; -1: the data's
  bool utf8 = false;  // the name flagged as UTF-8 (general purpose bit 11)
};
std::string HandZip(const std::vector<ZipMember>& members);

// Uploads made to hold a reader. Each is made quickly from one compressed
// stream repeated: bzip2 and gzip streams may follow one another, and a
// reader takes them as one.
//
// A tar of one member of zeros, bzip2-compressed: the first stream holds
// the header and 8 MB of zeros, each of `streams` more another 8 MB in 48
// bytes. Listing the member means inflating all of it (8 MB a stream).
std::string Bzip2Bomb(int streams);
// A gzip-compressed tar of `members` empty members, each named by a pax
// record of nameBytes bytes of "N".
std::string PaxNamesTgz(int members, size_t nameBytes);

}  // namespace testsupport
