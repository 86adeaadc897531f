/*
 * Makes a demo installation with one tool, serves it with another and learns the port from the
 * server's first line of output. The returned DemoHost owns the server's process.
 */
#include "support/demohost.h"

#include <chrono>
#include <filesystem>
#include <regex>

namespace testsupport {

base::Result<DemoHost> StartDemoHost(const TempDir& dir, const std::vector<std::string>& extra) {
  // The tools are built beside the door.
  const std::string tools = std::filesystem::path(BROVEX_EXE).parent_path().string();
  DemoHost d;
  d.demo = dir.Join("demo");
  auto made = RunProgram(tools + "/mkdemo", {d.demo}, dir.path());
  if (made.exitCode != 0) return base::Fail("mkdemo: " + made.err);
  // Port 0 lets the system pick a free port, so the number has to be read back from the output.
  std::vector<std::string> args = {"-port", "0", "-demo", d.demo};
  args.insert(args.end(), extra.begin(), extra.end());
  auto host = Process::Start({.exe = tools + "/nodehost", .args = args, .cwd = dir.path()});
  if (!host) return base::Fail(host.error());
  d.host = std::move(*host);
  // The pattern below ends in a newline, so a whole line must be in before it is tried.
  if (!d.host->WaitOut("\n", std::chrono::seconds(5))) {
    return base::Fail("nodehost said nothing: " + d.host->Err());
  }
  // Its first line, and nothing before it.
  std::smatch m;
  if (!std::regex_search(d.host->Out(), m,
                         std::regex("^nodehost: listening on 127\\.0\\.0\\.1:(\\d+)\n"))) {
    return base::Fail("nodehost's first line: " + d.host->Out());
  }
  d.port = std::stoi(m[1]);
  return d;
}

}  // namespace testsupport
