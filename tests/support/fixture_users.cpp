/*
 * Builds user, drop and tag files in memory as strings, with nothing written to disk. UserRecord
 * is the core: UsersBBS joins its records end to end, and ExitInfo embeds one after its own node
 * data. PutPascalBytes writes the text fields of these and of TagListRecord, and takes the bytes
 * without conversion.
 */
#include "support/fixture_users.h"

#include <algorithm>

#include "elebbs/codec.h"

namespace testsupport {

using elebbs::putU16;
using elebbs::putU32;

// Writes capacity + 1 bytes from off, so buf must already reach that far; the single length byte
// limits capacity to 255.
void PutPascalBytes(std::string& buf, size_t off, size_t capacity, const std::string& cp437) {
  size_t n = std::min(cp437.size(), capacity);
  buf[off] = static_cast<char>(n);
  for (size_t k = 0; k < capacity; ++k) buf[off + 1 + k] = k < n ? cp437[k] : '\0';
}

std::string UserRecord(const UserFields& u) {
  std::string rec(kUsersRecordSize, '\0');
  PutPascalBytes(rec, 0, 35, u.name);
  PutPascalBytes(rec, 36, 25, u.location);
  PutPascalBytes(rec, 62, 50, "12 Evergreen Terrace");
  PutPascalBytes(rec, 200, 15, "555-0100");
  PutPascalBytes(rec, 266, 35, u.handle);
  // Counters, flags and dates the door does not read.
  putU32(rec, 320, 0x1A2B3C4D);
  putU16(rec, 400, 1234);
  putU16(rec, 402, 0xFFFF);
  // Digits 0 to 9 over and over, as k % 10 starts at 0 for k = 500.
  for (size_t k = 500; k < 540; ++k) rec[k] = static_cast<char>(0x30 + k % 10);
  putU32(rec, 436, u.flags);
  putU16(rec, 482, u.screenLength);
  PutPascalBytes(rec, 896, 8, u.birthDate);
  PutPascalBytes(rec, 425, 8, u.lastDate);
  putU16(rec, 955, u.fileArea);
  putU16(rec, 958, u.fileGroup);
  putU32(rec, 980, 0xDEADBEEF);
  return rec;
}

std::string UsersBBS(const std::vector<UserFields>& users) {
  std::string out;
  for (const auto& u : users) out += UserRecord(u);
  return out;
}

std::string ExitInfo(const UserFields& u, size_t size) {
  // The buffer holds at least the 241 bytes before the user record, so the fixed writes fit even
  // for a tiny size. With size 1000 the copy stops after 759 bytes of the record; with size 100 it
  // copies none, and the final resize cuts the rest.
  std::string out(std::max(size, kExitInfoUserOffset), '\0');
  putU16(out, 0, 19200);               // baud rate
  putU32(out, 2, 4711);                // calls to the system
  PutPascalBytes(out, 6, 35, "SysOp");  // last caller
  PutPascalBytes(out, 100, 8, "12-05-26");
  std::string rec = UserRecord(u);
  std::copy_n(rec.begin(), std::min(rec.size(), out.size() - kExitInfoUserOffset),
              out.begin() + kExitInfoUserOffset);
  out.resize(size);
  return out;
}

std::string DoorSys(const std::string& userRec, const std::string& msgBase, int lines) {
  std::string out;
  for (int n = 1; n <= lines; ++n) {
    std::string line;
    switch (n) {
      case 1:
        line = "COM0:";
        break;
      case 2:
        line = "38400";
        break;
      case 4:
        line = "1";
        break;
      case 10:
        line = "Jane Caller";
        break;
      case 11:
        line = "Springfield";
        break;
      case 15:
        line = "10";
        break;
      case 26:
        line = userRec;
        break;
      case 33:
        line = msgBase;
        break;
      default:
        line = "0";
        break;
    }
    out += line + "\r\n";
  }
  return out;
}

std::string TagListRecord(const TagFields& t) {
  std::string rec(50, '\0');
  if (!t.nameField.empty()) {
    // The raw bytes fill all 13 places, so the first one stands where the length byte would and
    // can hold any value.
    for (size_t k = 0; k < 13; ++k) rec[k] = k < t.nameField.size() ? t.nameField[k] : '\0';
  } else {
    PutPascalBytes(rec, 0, 12, t.name);
  }
  PutPascalBytes(rec, 13, 15, t.password);
  rec[29] = static_cast<char>(t.attrib);
  putU16(rec, 30, t.area);
  putU16(rec, 32, t.record);
  putU32(rec, 34, t.size);
  putU32(rec, 38, t.fileDate);
  putU32(rec, 42, t.cost);
  rec[46] = static_cast<char>(t.cdrom);
  rec[47] = static_cast<char>(t.foundFirst);
  putU16(rec, 48, t.xferTime);
  return rec;
}

}  // namespace testsupport
