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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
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

// The area and group of a user record; Found is false (and both 0) when
// there is no record or its area word is 0.
struct UserArea {
  uint16_t Area = 0;
  uint16_t Group = 0;
  bool Found = false;
  std::array<uint8_t, 4> Flags{};
  std::string BirthDate;
  std::string LastDate;
  uint16_t ScreenLength = 0;
};

// Never fails: an Area of 0 means no area could be worked out.
Session ResolveSession(const std::string& nodePath, const Installation& in,
                       const std::string& realName, const std::string& handleName, int32_t userRec);
// DOOR.SYS line 26, or 0.
int32_t ParseDoorSysUserRec(const std::string& nodePath);

// The directory of USERS.BBS, ending in a backslash; the system directory
// when nothing better is found.
std::string findMsgBasePath(const std::string& sysPath, const std::string& nodePath);
// DOOR.SYS line 33 when it names an existing directory, else "".
std::string doorSysMsgBase(const std::string& nodePath);
// The first short Pascal string in a configuration file that reads as an
// absolute path and passes test, ending in a backslash; "" when none does.
std::string scanExistingDir(std::string_view data,
                            const std::function<bool(const std::string&)>& test);
UserArea readUsersBBS(const std::string& dir, const std::string& realName,
                      const std::string& handleName, int32_t userRec);
bool namesMatchUser(std::string_view rec, const std::string& realName,
                    const std::string& handleName);
UserArea fileAreaFromUserBlob(std::string_view data, const std::string& realName,
                              const std::string& handleName);
std::optional<size_t> findUserRecOffset(std::string_view data, const std::string& realName,
                                        const std::string& handleName);
UserArea fileAreaAt(std::string_view data, size_t off);
// at starts at the length byte; name is in normal form.
bool matchPascal(std::string_view at, std::string_view name, size_t maxLen);
// Trimmed and upper-cased by the Unicode rules.
std::string normName(std::string_view s);
// Lines split at LF without their CRs; a line over 64 KiB is an error.
Result<std::vector<std::string>> readLines(const std::string& path);

}  // namespace elebbs
