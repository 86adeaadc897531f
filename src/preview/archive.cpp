// Archives through libarchive, read through the Source's pieces: members
// are listed from their headers and skipped, never written anywhere; only
// a FILE_ID.DIZ is read, up to a bound. Every read checks the time, so
// neither a compressed stream that expands without end nor a slow disk
// holds the caller's door.
#include "preview/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "elebbs/dates.h"
#include "preview/names.h"
#include "sys/localtime.h"

namespace preview {

namespace {

constexpr size_t kBlock = 64 << 10;
// libarchive's own code for an error that is no errno value.
constexpr int kMiscError = -1;
// Headers libarchive refuses one after another before the listing gives up:
// past a few, a damaged archive only repeats itself.
constexpr int kMaxFailedHeaders = 8;
// A member's name as kept: more than the widest row shows, in UTF-8 of up
// to four bytes a column.
constexpr size_t kMaxNameBytes = 160 * 4;

struct Reader {
  Source* src = nullptr;
  uint64_t pos = 0;
  std::vector<char> block = std::vector<char>(kBlock);
  sys::TimeSource* clock = nullptr;
  sys::Time deadline{};
  bool timedOut = false;

  bool late() {
    if (!timedOut && clock->Now() >= deadline) timedOut = true;
    return timedOut;
  }
};

la_ssize_t readBlock(struct archive* a, void* data, const void** buf) {
  auto* r = static_cast<Reader*>(data);
  if (r->late()) {
    archive_set_error(a, kMiscError, "time limit");
    return ARCHIVE_FATAL;
  }
  auto n = r->src->ReadAt(r->pos, r->block.data(), r->block.size());
  if (!n) {
    // The reason only: the path is the BBS's, not the caller's business.
    base::Error root = n.error();
    while (!root.Cause().Empty()) root = root.Cause();
    archive_set_error(a, kMiscError, "%s", root.Text().c_str());
    return ARCHIVE_FATAL;
  }
  r->pos += *n;
  *buf = r->block.data();
  return static_cast<la_ssize_t>(*n);
}

la_int64_t skipBytes(struct archive*, void* data, la_int64_t request) {
  auto* r = static_cast<Reader*>(data);
  uint64_t size = r->src->Size();
  uint64_t room = r->pos < size ? size - r->pos : 0;
  uint64_t n = std::min<uint64_t>(request < 0 ? 0 : static_cast<uint64_t>(request), room);
  r->pos += n;
  return static_cast<la_int64_t>(n);
}

la_int64_t seekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(data);
  const auto size = static_cast<la_int64_t>(r->src->Size());
  la_int64_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? static_cast<la_int64_t>(r->pos)
                                         : size;
  if (offset > 0 && base > INT64_MAX - offset) return ARCHIVE_FATAL;
  la_int64_t to = base + offset;
  if (to < 0) return ARCHIVE_FATAL;
  r->pos = static_cast<uint64_t>(to);
  return to;
}

std::string kindName(struct archive* a) {
  std::string kind;
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
      kind = "ZIP archive";
      break;
    case ARCHIVE_FORMAT_7ZIP:
      kind = "7-Zip archive";
      break;
    case ARCHIVE_FORMAT_RAR:
      kind = "RAR archive";
      break;
    case ARCHIVE_FORMAT_RAR_V5:
      kind = "RAR 5 archive";
      break;
    case ARCHIVE_FORMAT_LHA:
      kind = "LHA archive";
      break;
    case ARCHIVE_FORMAT_CAB:
      kind = "CAB archive";
      break;
    case ARCHIVE_FORMAT_TAR:
      kind = "tar archive";
      break;
    case ARCHIVE_FORMAT_ISO9660:
      kind = "ISO 9660 image";
      break;
    default:
      kind = "archive";
      break;
  }
  switch (archive_filter_code(a, 0)) {
    case ARCHIVE_FILTER_GZIP:
      kind += ", gzip-compressed";
      break;
    case ARCHIVE_FILTER_BZIP2:
      kind += ", bzip2-compressed";
      break;
    case ARCHIVE_FILTER_XZ:
      kind += ", xz-compressed";
      break;
    case ARCHIVE_FILTER_LZMA:
      kind += ", lzma-compressed";
      break;
    default:
      break;
  }
  return kind;
}

// "07-01-93 02:04" in local time, the day as the browser shows it, or ""
// for a time no calendar shows.
std::string dateOf(struct archive_entry* e) {
  if (!archive_entry_mtime_is_set(e)) return "";
  // As 64 bits: time_t is 32 on some Windows builds.
  const int64_t t = archive_entry_mtime(e);
  // Up to the end of the year 9999: beyond, the C library's calendar
  // reading is not to be trusted on every platform.
  if (t < 0 || t > 253402300799 || static_cast<int64_t>(static_cast<time_t>(t)) != t) return "";
  sys::CivilTime c = sys::Local(sys::Clock::from_time_t(static_cast<time_t>(t)));
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d", c.hour, c.minute);
  return elebbs::FormatDay(c) + buf;
}

// A UTF-8 sequence cut off at the end of a name kept in part: its bytes,
// which would make the whole name read as CP437.
void dropCutSequence(std::string& s) {
  for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    auto b = static_cast<unsigned char>(s[s.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (need > back) s.resize(s.size() - back);
    return;
  }
}

std::string nameOf(struct archive_entry* e) {
  std::string name = EntryName(e, kMaxNameBytes);
  if (name.size() == kMaxNameBytes) dropCutSequence(name);
  // UTF-8 where valid, else the CP437 of DOS packers.
  return name.empty() ? "(no name)" : Shown(name, false);
}

bool isDiz(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return base::ToUpperASCII(base) == "FILE_ID.DIZ";
}

std::string padLeft(std::string s, size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

std::string memberLine(std::string_view size, std::string_view date, std::string_view name) {
  std::string d(date);
  d.resize(std::max<size_t>(d.size(), 14), ' ');
  return padLeft(std::string(size), 13) + "  " + d + "  " + std::string(name) + "\n";
}

std::string plural(uint64_t n, std::string_view one, std::string_view many) {
  return Comma(n) + " " + std::string(n == 1 ? one : many);
}

std::string errorText(struct archive* a) {
  const char* s = archive_error_string(a);
  return s != nullptr && *s != '\0' ? Shown(s, false) : "unknown error";
}

// Registers what the door lists, and only compressors built into the
// library: without its own, libarchive would start an outside program to
// decompress, and nothing is run for a look.
void supportFormats(struct archive* a) {
  archive_read_support_format_zip(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_lha(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_iso9660(a);
  if (archive_zlib_version() != nullptr) archive_read_support_filter_gzip(a);
  if (archive_bzlib_version() != nullptr) archive_read_support_filter_bzip2(a);
  if (archive_liblzma_version() != nullptr) archive_read_support_filter_xz(a);
}

}  // namespace

ArchiveListing ListArchive(Source& src, const Limits& limits) {
  NameLocale names;
  Reader r;
  r.src = &src;
  r.clock = limits.clock != nullptr ? limits.clock : &sys::WallClock();
  r.deadline = r.clock->Now() + limits.time;

  struct archive* a = archive_read_new();
  if (a == nullptr) return {false, "out of memory"};
  supportFormats(a);
  archive_read_set_callback_data(a, &r);
  archive_read_set_read_callback(a, readBlock);
  archive_read_set_skip_callback(a, skipBytes);
  archive_read_set_seek_callback(a, seekTo);

  ArchiveListing out;
  if (archive_read_open1(a) != ARCHIVE_OK) {
    out.text = errorText(a);
    archive_read_free(a);
    return out;
  }

  std::string members, diz, dizNote, stopped;
  uint64_t files = 0, folders = 0, listed = 0, total = 0, unknownSizes = 0, encrypted = 0;
  bool haveDiz = false;
  int failedInARow = 0;
  for (;;) {
    struct archive_entry* e = nullptr;
    int rc = archive_read_next_header(a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (r.late()) {
      stopped =
          "it took longer than " +
          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.time).count()) +
          " s";
      break;
    }
    if (rc == ARCHIVE_FATAL) {
      stopped = errorText(a);
      break;
    }
    if (rc == ARCHIVE_RETRY || rc == ARCHIVE_FAILED) {
      if (++failedInARow >= kMaxFailedHeaders) {
        stopped = errorText(a);
        break;
      }
      continue;
    }
    failedInARow = 0;
    out.recognised = true;
    std::string name = nameOf(e);
    // An ISO image's root directory is no member of it.
    if (name == "." || name == "./") continue;
    const bool dir = archive_entry_filetype(e) == AE_IFDIR;
    const bool sized = archive_entry_size_is_set(e) != 0;
    const auto size = static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(e)));
    if (dir) {
      ++folders;
    } else {
      ++files;
      if (sized) {
        total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
      } else {
        ++unknownSizes;
      }
    }
    if (archive_entry_is_encrypted(e)) ++encrypted;
    if (listed < limits.maxMembers) {
      ++listed;
      std::string shownName = name;
      if (dir && !shownName.ends_with('/')) shownName += '/';
      if (archive_entry_is_encrypted(e)) shownName += "  (encrypted)";
      members += memberLine(dir ? "" : sized ? Comma(size) : "?", dateOf(e), shownName);
    }
    if (!haveDiz && !dir && isDiz(name)) {
      haveDiz = true;
      std::string bytes;
      char buf[4096];
      while (bytes.size() < limits.maxDiz) {
        la_ssize_t n =
            archive_read_data(a, buf, std::min(sizeof buf, limits.maxDiz - bytes.size()));
        if (n < 0) {
          dizNote = "(FILE_ID.DIZ cannot be read: " + errorText(a) + ")\n";
          break;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
      }
      // DOS line ends: the CR would be shown as a space.
      std::string lf;
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lf += bytes[i];
      }
      diz = Shown(lf, true);
      if (!diz.empty() && diz.back() != '\n') diz += '\n';
    }
  }
  const uint64_t count = files + folders;
  if (!out.recognised && count == 0) {
    // Nothing could be read: a kind libarchive does not know, or one it
    // knows whose very first header is broken.
    out.recognised = archive_format(a) != 0 && !r.timedOut;
    if (!out.recognised) {
      out.text = stopped.empty() ? errorText(a) : stopped;
      archive_read_free(a);
      return out;
    }
  }

  std::string t = kindName(a) + ", " + plural(files, "file", "files");
  if (folders > 0) t += " and " + plural(folders, "folder", "folders");
  t += "\n\n";
  if (haveDiz) t += "FILE_ID.DIZ:\n" + diz + dizNote + "\n";
  t += memberLine("Size", "Date", "Name");
  t += members;
  if (count > listed) t += "... and " + Comma(count - listed) + " more\n";
  std::string sum = Comma(total) + (unknownSizes > 0 ? "+" : "");
  t += memberLine(sum, "", "total of " + plural(files, "file", "files"));
  if (encrypted > 0) t += plural(encrypted, "member is", "members are") + " encrypted\n";
  if (!stopped.empty()) {
    t += "Stopped after " + plural(count, "member", "members") + ": " + stopped + "\n";
  }
  archive_read_free(a);
  out.text = std::move(t);
  return out;
}

}  // namespace preview
