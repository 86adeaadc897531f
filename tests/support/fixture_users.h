// Writers for the BBS's per-caller files, byte by byte as EleBBS lays them
// out: USERS.BBS, EXITINFO.BBS, DOOR.SYS and the node's taglist.ra. Text
// arguments are CP437 bytes, stored as they are, so a test can put any byte
// into a field. Everything returns the file's bytes; write them with
// TempDir::Write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// USERS.BBS records are 1016 bytes.
constexpr size_t kUsersRecordSize = 1016;
// Where EXITINFO.BBS carries its copy of the caller's user record.
constexpr size_t kExitInfoUserOffset = 241;

struct UserFields {
  std::string name{};      // offset 0, Pascal string of capacity 35
  std::string handle{};    // offset 266, Pascal string of capacity 35
  uint16_t fileArea = 0;   // offset 955
  uint16_t fileGroup = 0;  // offset 958
  std::string location =
      "Springfield";  // offset 36: a text field the door must not take for a name
  uint32_t flags = 0;       // offset 436, sets A to D from the low byte up
  uint16_t screenLength = 24;  // offset 482, the lines the caller told the BBS
  std::string birthDate{};  // offset 896, Pascal string of capacity 8, "MM-DD-YY"
  std::string lastDate{};   // offset 425, Pascal string of capacity 8, "MM-DD-YY"
};

// One user record. The fields the door does not read hold plausible
// non-zero data, so a reader that lands on the wrong offset sees noise.
std::string UserRecord(const UserFields& u);
std::string UsersBBS(const std::vector<UserFields>& users);

// EXITINFO.BBS: node information before offset 241, the caller's user
// record there, and further data after it, `size` bytes in all (a smaller
// size cuts the record short).
std::string ExitInfo(const UserFields& u, size_t size = 2100);

// DOOR.SYS with `lines` lines of CR LF text: line 26 is userRec, line 33 is
// msgBase; the other lines hold what a BBS writes there.
std::string DoorSys(const std::string& userRec, const std::string& msgBase, int lines = 52);

struct TagFields {
  std::string name{};       // encoded into the 13-byte name field
  std::string nameField{};  // when not empty: the 13 name-field bytes exactly
  std::string password{};   // 16-byte field
  uint8_t attrib = 0;
  uint16_t area = 0;
  uint16_t record = 0;
  uint32_t size = 0;
  uint32_t fileDate = 0;
  uint32_t cost = 0;
  uint8_t cdrom = 0;
  uint8_t foundFirst = 0;
  uint16_t xferTime = 0;
};

// One 50-byte taglist.ra record.
std::string TagListRecord(const TagFields& t);

// A Pascal field of bytes already in CP437 (elebbs::putPascal takes UTF-8),
// for tests that damage a record: length byte, the bytes, zero fill to
// 1 + capacity; longer text is cut.
void PutPascalBytes(std::string& buf, size_t off, size_t capacity, const std::string& cp437);

}  // namespace testsupport
