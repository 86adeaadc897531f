// The door's version as the sysop sees it in -version and -check: the
// project's number, and in a build from a git checkout the commit after a
// "+g", so two builds of the same number can be told apart.
#pragma once

#include <string_view>

namespace brovex {

std::string_view Version();

}  // namespace brovex
