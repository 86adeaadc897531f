// Placeholder until session resolution lands: no area is ever found.
#include "elebbs/session.h"

namespace elebbs {

Session ResolveSession(const std::string&, const std::string& sysPath,
                       const std::string& realName, const std::string& handleName,
                       int32_t userRec) {
  Session s;
  s.RealName = realName;
  s.HandleName = handleName;
  s.UserRec = userRec;
  s.SysPath = sysPath;
  return s;
}
int32_t ParseDoorSysUserRec(const std::string&) { return 0; }

}  // namespace elebbs
