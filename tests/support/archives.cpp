/*
 * Builds archives in memory for tests and returns their bytes as strings. MakeArchive lets
 * libarchive write ordinary archives, while the other public functions assemble tar or zip
 * structures by hand to get shapes such a writer would not give: many joined compressed streams,
 * very long names, or declared sizes that differ from the data. The libarchive paths collect
 * output through appendTo and return an empty string when setup fails. Hand-made tar blocks come
 * from tarHeader and are then packed by compressed.
 */
#include "support/archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

namespace testsupport {

namespace {

// The write callback given to libarchive: out is the string passed to archive_write_open, so that
// string must outlive the close. Returning n says the whole block was taken; a smaller count would
// mean a short write.
la_ssize_t appendTo(struct archive*, void* out, const void* buf, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(buf), n);
  return static_cast<la_ssize_t>(n);
}

// Low byte first, whatever the host's byte order; bits above 16 are dropped. le32 builds on this,
// so 0x04034b50 comes out as 50 4B 03 04.
void le16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

enum class Filter { Gzip, Bzip2 };

// bytes as one compressed stream.
std::string compressed(Filter f, const std::string& bytes) {
  struct archive* a = archive_write_new();
  int rc = archive_write_set_format_raw(a);
  if (rc == ARCHIVE_OK) {
    rc = f == Filter::Gzip ? archive_write_add_filter_gzip(a) : archive_write_add_filter_bzip2(a);
  }
  if (rc == ARCHIVE_OK) rc = archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  if (rc != ARCHIVE_OK || archive_write_open(a, &out, nullptr, appendTo, nullptr) != ARCHIVE_OK) {
    archive_write_free(a);
    return "";
  }
  // The raw format stores only the body, so the name never reaches the output, but an entry of
  // regular-file type is still needed before data can be written.
  struct archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "data");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
  archive_write_header(a, e);
  archive_write_data(a, bytes.data(), bytes.size());
  archive_entry_free(e);
  // Closing flushes what the compressor still holds into out, so out is complete only after this.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// A ustar header block: type '0' a file, 'x' pax records for the next
// member.
std::string tarHeader(const std::string& name, char type, uint64_t size) {
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 7, "0000644");
  h.replace(108, 7, "0000000");
  h.replace(116, 7, "0000000");
  char num[16];
  std::snprintf(num, sizeof num, "%011llo", static_cast<unsigned long long>(size));
  // Eleven octal digits hold sizes below 8 GiB. A twelfth digit would lengthen the block and shift
  // the fields after it.
  h.replace(124, 11, num);
  h.replace(136, 11, "05414441600");  // 1993-07-01
  h[156] = type;
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  // The checksum is taken with its own field read as eight spaces, so this must come before the
  // sum and after the other fields are set. Six digits and a NUL then replace seven of them,
  // leaving the last space.
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (char c : h) sum += static_cast<unsigned char>(c);
  std::snprintf(num, sizeof num, "%06o", sum);
  h.replace(148, 7, std::string(num, 6) + '\0');
  return h;
}

}  // namespace

// The header declares the full length up front: with streams = 3 it says 32 MiB, of which the
// first stream carries 8 MiB and the three repeats the rest. Decoders read joined bzip2 streams as
// one.
std::string Bzip2Bomb(int streams) {
  constexpr size_t kChunk = 8 << 20;
  const std::string zeros(kChunk, '\0');
  std::string bomb = compressed(
      Filter::Bzip2,
      tarHeader("ZEROS.BIN", '0', uint64_t{kChunk} * static_cast<uint64_t>(streams + 1)) + zeros);
  const std::string more = compressed(Filter::Bzip2, zeros);
  if (bomb.empty() || more.empty()) return "";
  for (int i = 0; i < streams; ++i) bomb += more;
  return bomb;
}

std::string PaxNamesTgz(int members, size_t nameBytes) {
  std::string record = " path=" + std::string(nameBytes, 'N') + "\n";
  // The record's length counts its own digits.
  size_t len = record.size() + 1;
  while (std::to_string(len).size() + record.size() != len) ++len;
  // With nameBytes 100 the record is 107 bytes before its length is added; 108 and 109 do not fit,
  // but 110 is 107 plus three digits, so it begins "110 path=".
  record = std::to_string(len) + record;
  std::string member = tarHeader("PaxHeader", 'x', record.size()) + record;
  // Rounds up to whole tar blocks: 512 + 110 = 622 bytes become 1024, so the next header starts on
  // a block boundary.
  member.resize((member.size() + 511) / 512 * 512, '\0');
  member += tarHeader("short", '0', 0);
  const std::string one = compressed(Filter::Gzip, member);
  std::string tgz;
  for (int i = 0; i < members; ++i) tgz += one;
  // Two zero blocks end the tar; they come once, after the repeated members, since a reader would
  // stop at them.
  return tgz + compressed(Filter::Gzip, std::string(1024, '\0'));
}

std::string MakeArchive(ArchiveKind kind, const std::vector<Member>& members) {
  struct archive* a = archive_write_new();
  int rc = ARCHIVE_OK;
  switch (kind) {
    case ArchiveKind::Zip:
      rc = archive_write_set_format_zip(a);
      break;
    case ArchiveKind::SevenZip:
      rc = archive_write_set_format_7zip(a);
      break;
    case ArchiveKind::Iso:
      rc = archive_write_set_format_iso9660(a);
      break;
    default:
      rc = archive_write_set_format_pax_restricted(a);
      break;
  }
  if (rc == ARCHIVE_OK && kind == ArchiveKind::TarGz) rc = archive_write_add_filter_gzip(a);
  if (rc == ARCHIVE_OK && kind == ArchiveKind::TarBz2) rc = archive_write_add_filter_bzip2(a);
  if (rc == ARCHIVE_OK && kind == ArchiveKind::TarXz) rc = archive_write_add_filter_xz(a);
  // Not padded to tape blocks: the bytes end where the archive does.
  if (rc == ARCHIVE_OK) rc = archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  if (rc != ARCHIVE_OK || archive_write_open(a, &out, nullptr, appendTo, nullptr) != ARCHIVE_OK) {
    archive_write_free(a);
    return "";
  }
  for (const Member& m : members) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, m.dir ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, m.dir ? 0755 : 0644);
    // The size goes into the entry before its header is written. A directory gets 0, and any data
    // it was given is left out below.
    archive_entry_set_size(e, m.dir ? 0 : static_cast<la_int64_t>(m.data.size()));
    archive_entry_set_mtime(e, m.mtime, 0);
    archive_write_header(a, e);
    if (!m.dir && !m.data.empty()) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  // Formats such as zip write their directory at close, so out is not a full archive before it.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

std::string HandZip(const std::vector<ZipMember>& members) {
  // Stored members, or deflated ones (method 8) where the declared size is
  // not the data's; DOS time 1993-07-01 02:04; no CRC, which a listing
  // does not check.
  constexpr uint32_t kDosTime = 2 << 11 | 4 << 5;
  constexpr uint32_t kDosDate = (1993 - 1980) << 9 | 7 << 5 | 1;
  std::string body, dir;
  for (const ZipMember& m : members) {
    // Taken before the local header is appended, so it points at that header. After a first member
    // with a 5-byte name and 5 bytes of data it is 30 + 5 + 5 = 40.
    const uint32_t offset = static_cast<uint32_t>(body.size());
    const auto size =
        static_cast<uint32_t>(m.size < 0 ? static_cast<int64_t>(m.data.size()) : m.size);
    const auto nameLen = static_cast<uint32_t>(m.name.size());
    // A negative m.size means the data's own length. Five bytes with size -1 are stored as method
    // 0; with size 1000 they are marked method 8, with 5 as the packed and 1000 as the unpacked
    // size. The data is copied as given, not deflated here.
    const uint32_t method = size == m.data.size() ? 0 : 8;
    le32(body, 0x04034b50);
    le16(body, 10);  // version needed
    const uint32_t flags = m.utf8 ? 0x800 : 0;
    le16(body, flags);
    le16(body, method);
    le16(body, kDosTime);
    le16(body, kDosDate);
    le32(body, 0);  // CRC
    le32(body, static_cast<uint32_t>(m.data.size()));
    le32(body, size);
    le16(body, nameLen);
    le16(body, 0);
    body += m.name + m.data;

    le32(dir, 0x02014b50);
    le16(dir, 20);  // made by
    le16(dir, 10);
    le16(dir, flags);
    le16(dir, method);
    le16(dir, kDosTime);
    le16(dir, kDosDate);
    le32(dir, 0);
    le32(dir, static_cast<uint32_t>(m.data.size()));
    le32(dir, size);
    le16(dir, nameLen);
    le16(dir, 0);  // extra
    le16(dir, 0);  // comment
    le16(dir, 0);  // disk
    le16(dir, 0);  // internal attributes
    le32(dir, 0);  // external attributes
    le32(dir, offset);
    dir += m.name;
  }
  std::string end;
  le32(end, 0x06054b50);
  le16(end, 0);
  le16(end, 0);
  le16(end, static_cast<uint32_t>(members.size() & 0xFFFF));
  le16(end, static_cast<uint32_t>(members.size() & 0xFFFF));
  le32(end, static_cast<uint32_t>(dir.size()));
  // The directory follows body directly, so body's length is also the directory's offset.
  le32(end, static_cast<uint32_t>(body.size()));
  le16(end, 0);
  return body + dir + end;
}

}  // namespace testsupport
