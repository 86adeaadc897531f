// The caller's area from what the BBS left: the input holds USERS.BBS,
// EXITINFO.BBS, DOOR.SYS, CONFIG.RA, FILES.RA and then the real name, the
// handle and the user record number, one per line.
#include "base/text.h"
#include "elebbs/install.h"
#include "elebbs/session.h"
#include "support/fuzzing.h"
#include "support/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzzing::Split(std::string_view(reinterpret_cast<const char*>(data), size), 6);
  fuzzing::MemFS fs;
  fs.Put("/bbs/msgs/users.bbs", parts[0]);
  fs.Put("/node/exitinfo.bbs", parts[1]);
  fs.Put("/node/door.sys", parts[2]);
  fs.Put("/bbs/config.ra", parts[3]);
  fs.Put("/bbs/files.ra", parts[4]);
  auto who = base::SplitLines(parts[5]).lines;
  who.resize(3);
  const int32_t rec = base::ParseInt32Clamped(who[2]);

  const elebbs::Installation in = elebbs::FindInstallation("\\bbs", "\\node", "");
  elebbs::Session s = elebbs::ResolveSession("\\node", in, who[0], who[1], rec);
  FUZZ_CHECK((s.Area == 0) == s.AreaSrc.empty());
  FUZZ_CHECK(s.AreaSrc.empty() || s.AreaSrc == "EXITINFO.BBS" || s.AreaSrc == "USERS.BBS");
  FUZZ_CHECK(s.Group == 0 || !s.GroupSrc.empty());
  FUZZ_CHECK(!s.MsgBasePath.empty() && s.MsgBasePath.back() == '\\');
  elebbs::ParseDoorSysUserRec("\\node");
  return 0;
}
