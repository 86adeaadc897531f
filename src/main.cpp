// brovex: a full-screen file-area browser door for EleBBS. The command line
// and brovex.ini are read here and start-up resolved once; what it found is
// either run for the caller (door.h) or written out for the sysop (-check,
// check.h). Exit codes: 0 after the browser ran (and for -h and -version),
// 1 after a start-up failure, 2 for a malformed command line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/flags.h"
#include "check.h"
#include "comm/link.h"
#include "door.h"
#include "elebbs/ini.h"
#include "startup.h"
#include "sys/env.h"
#include "sys/winpath.h"
#include "version.h"

namespace {

int start(const std::vector<std::string>& args) {
  // 1. The executable's directory: settings live beside it.
  std::string exeDir = ".";
  if (auto exe = sys::ExecutablePath()) exeDir = sys::winpath::Parent(*exe);

  // 2. The command line.
  base::Set fs("brovex");
  fs.Bool("local", false, "use local console instead of inherited socket");
  fs.Bool("ws", false, "treat inherited socket as WebSocket frames (accepted, no effect)");
  fs.String("sys", "", "EleBBS system path (default: %RA%)");
  fs.Bool("check", false,
          "print what the door would do here and why, open nothing for the caller, write "
          "nothing; exit 0 when the caller's area loads, 1 when not");
  fs.Bool("version", false, "print the door's version and exit");
  fs.Bool("new", false,
          "open on the files new since the caller's last call in all groups (a logon new-files "
          "scan)");
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  base::ParseResult pr = fs.Parse(rest);
  if (pr.outcome == base::Outcome::Help) {
    comm::SysopText(fs.Usage());
    return 0;
  }
  // Flags stop at the first word that is not one: flags after it would be
  // ignored without a word, and "brovex 1 -check" would start the door for
  // a caller instead of checking.
  if (pr.outcome == base::Outcome::Ok) {
    for (const std::string& a : pr.rest) {
      if (a.size() > 1 && a[0] == '-') {
        pr.outcome = base::Outcome::Error;
        pr.error = "flag after an argument: " + a + " follows " + pr.rest.front();
        break;
      }
    }
  }
  if (pr.outcome == base::Outcome::Error) {
    comm::SysopText(pr.error + "\n" + fs.Usage());
    return 2;
  }
  if (fs.GetBool("version")) {
    std::printf("brovex %s\n", std::string(brovex::Version()).c_str());
    return 0;
  }
  bool local = fs.GetBool("local");
  bool check = fs.GetBool("check");
  std::string sysArg = fs.GetString("sys");

  // 3. Door settings.
  elebbs::Settings settings = elebbs::LoadINI(exeDir);
  if (sysArg.empty()) {
    auto it = settings.values.find("syspath");
    if (it != settings.values.end()) sysArg = it->second;
  }

  // 4.-12. The drop file, the installation, the caller and their area;
  // the sysop's check looks past a drop file that stops the door.
  door::Startup st = door::Resolve(local, sysArg, exeDir, check);

  if (check) {
    door::CheckInput in{.exeDir = exeDir,
                        .local = local,
                        .sysFromFlag = !fs.GetString("sys").empty(),
                        .settingsPath = elebbs::FindINI(exeDir),
                        .settings = settings};
    std::string report;
    int code = door::Check(in, st, report);
    comm::SysopText(report, true);
    return code;
  }
  return door::run(st, settings, fs.GetBool("new"));
}

}  // namespace

int main(int argc, char** argv) { return start(sys::Args(argc, argv)); }
