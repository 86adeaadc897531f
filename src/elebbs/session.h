// Which file area the caller is in. door32.sys does not say, so it is worked
// out from the BBS's own files: EXITINFO.BBS for the node, USERS.BBS, and
// FILES.RA for the group; DOOR.SYS gives the user record number and the
// directory of the user file when the BBS writes one.
#pragma once

#include <cstdint>
#include <string>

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
};

Session ResolveSession(const std::string& nodePath, const std::string& sysPath,
                       const std::string& realName, const std::string& handleName,
                       int32_t userRec);
// DOOR.SYS line 26, or 0.
int32_t ParseDoorSysUserRec(const std::string& nodePath);

}  // namespace elebbs
