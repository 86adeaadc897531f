// The telnet demo as the whole-door tests use it: a demo installation made
// by the mkdemo tool, served by the nodehost tool on a free port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace testsupport {

struct DemoHost {
  std::string demo;  // the installation, <dir>/demo
  int port = 0;
  std::unique_ptr<Process> host;
};

// Builds the installation under dir and starts nodehost on it with extra
// arguments; returns once it has said where it listens.
base::Result<DemoHost> StartDemoHost(const TempDir& dir, const std::vector<std::string>& extra = {});

}  // namespace testsupport
