// An installation whose one file pages: area 1 holds README.TXT of lines
// "line 1" to "line N", and the viewer command is cat, so V shows it in
// the pager. For the tests of the pager's keys and of the wheel.
#pragma once

#include "support/doorscreen.h"

namespace testsupport {

inline ::testing::AssertionResult PagedReadme(DoorScreen& d, int lines) {
  d.bbs.AddArea({.num = 1, .name = "Docs"});
  std::string content;
  for (int i = 1; i <= lines; ++i) content += "line " + std::to_string(i) + "\n";
  d.bbs.AddFile(1, {.name = "README.TXT",
                    .size = static_cast<uint32_t>(content.size()),
                    .description = "Read me",
                    .onDisk = false,
                    .diskName = "README.TXT"});
  d.CallerIn(1);
  if (!fixture::WriteBytes(d.node + "/brovex.ini", "cat @\n") ||
      !fixture::WriteBytes(d.bbs.AreaDir(1) + "/README.TXT", content)) {
    return ::testing::AssertionFailure() << "could not write the README or brovex.ini";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
