// Which file area the caller is in. door32.sys does not say, so it is worked
// out from the BBS's own files: EXITINFO.BBS for the node, USERS.BBS, and
// FILES.RA for the group; DOOR.SYS gives the user record number and the
// directory of the user file when the BBS writes one.
//
// A user record (USERS.BBS, and the copy inside EXITINFO.BBS) is 1016 bytes;
// the door reads seven fields of it:
//   0    36  user name, Pascal string of capacity 35
//   266  36  handle, Pascal string of capacity 35
//   425   9  last call, Pascal string of capacity 8, "MM-DD-YY"
//   436   4  flags, sets A to D, one byte each
//   482   2  screen length, the lines the caller told the BBS, unsigned 16-bit
//   896   9  birth date, Pascal string of capacity 8, "MM-DD-YY"
//   955   2  current file area, unsigned 16-bit
//   958   2  current file group, unsigned 16-bit
// EXITINFO.BBS holds the caller's record at offset 241, so its area and
// group words are at 1196 and 1199. The host writes EXITINFO.BBS into the
// node directory on a multi-line system and into the system directory
// otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "elebbs/install.h"

namespace elebbs {

struct Session {
  uint16_t Area = 0;
  uint16_t Group = 0;
  std::string AreaSrc;   // "EXITINFO.BBS" or "USERS.BBS"
  std::string GroupSrc;  // "EXITINFO.BBS", "USERS.BBS" or "FILES.RA"
  std::string RealName;
  std::string HandleName;
  int32_t UserRec = 0;
  std::string MsgBasePath;
  std::string SysPath;
  // From the user record that gave Area; none and "" when none did.
  std::array<uint8_t, 4> Flags{};
  std::string BirthDate;
  // The caller's last call as the record holds it, and the file it came
  // from ("EXITINFO.BBS" or "USERS.BBS"); both "" when no record gave one.
  std::string LastDate;
  std::string LastDateSrc;
  uint16_t ScreenLength = 0;
};

constexpr size_t kUserRecSize = 1016;
constexpr size_t kUserNameOff = 0;
constexpr size_t kUserHandleOff = 266;
constexpr size_t kUserNameField = 36;  // length byte and 35 characters
constexpr size_t kUserLastDateOff = 425;
constexpr size_t kUserLastDateField = 9;  // length byte and 8 characters
constexpr size_t kUserFlagsOff = 436;
constexpr size_t kUserScreenLengthOff = 482;
constexpr size_t kUserBirthDateOff = 896;
constexpr size_t kUserBirthDateField = 9;  // length byte and 8 characters
constexpr size_t kUserFileAreaOff = 955;
constexpr size_t kUserFileGroupOff = 958;
// A record found by searching needs its bytes up to the end of the group word.
constexpr size_t kUserSearchSpan = 960;
constexpr size_t kExitInfoRecOff = 241;
constexpr size_t kExitInfoAreaOff = kExitInfoRecOff + kUserFileAreaOff;    // 1196
constexpr size_t kExitInfoGroupOff = kExitInfoRecOff + kUserFileGroupOff;  // 1199

// Never fails: an Area of 0 means no area could be worked out.
Session ResolveSession(const std::string& nodePath, const Installation& in,
                       const std::string& realName, const std::string& handleName, int32_t userRec);
// DOOR.SYS line 26, or 0.
int32_t ParseDoorSysUserRec(const std::string& nodePath);

}  // namespace elebbs
