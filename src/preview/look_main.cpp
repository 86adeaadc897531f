// brovex-look: the built-in viewer's program (look.h). It writes the
// pager's text of one upload to standard output, for the door that
// started it to page; the door holds it to its bounds and stops it at
// will. Exit codes: 0 when the text was written, 1 when it could not be,
// 2 when the program was not started by the door.
#include <cstdio>
#include <string>
#include <vector>

#include "preview/look.h"
#include "preview/preview.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "version.h"

namespace {

int look(const preview::LookRequest& req) {
  std::string text;
  auto info = sys::Stat(req.path);
  if (!info || info->isDir) {
    text = preview::Shown(req.name, false) + ": cannot be read\n";
  } else {
    preview::FileSource src(req.path, info->size);
    preview::Limits limits;
    // Room under the door's bound on a viewer's output for the lines
    // around the text.
    limits.maxText = sys::kMaxCaptured - (64 << 10);
    text = preview::Describe({.name = req.name, .date = req.date}, src, limits);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = sys::Args(argc, argv);
  // The sysop's check that the program beside the door runs and is the
  // door's own release.
  if (args.size() == 2 && (args[1] == "-version" || args[1] == "--version")) {
    std::printf("%s %s\n", std::string(preview::kLookProgram).c_str(),
                std::string(brovex::Version()).c_str());
    return 0;
  }
  auto req = preview::ParseLookArgs(args);
  if (!req) {
    std::fprintf(stdout, "%s\n", req.error().Text().c_str());
    return 2;
  }
  return look(*req);
}
