// What a sysop sees of a release: the version the door reports, in -version,
// in the usage and on the first line of -check, and the manual page as man
// renders it.
#include <gtest/gtest.h>

#include <regex>

#include "elebbs/ini.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using testsupport::RunProgram;

// The project's number, and the commit when built from a git checkout.
const std::regex kVersion("brovex " +
                          std::regex_replace(std::string(BROVEX_PROJECT_VERSION),
                                             std::regex(R"(\.)"), R"(\.)") +
                          R"((\+g[0-9a-f]{7,})?)");

TEST(Release, VersionFlag) {
  testsupport::TempDir tmp;
  for (std::string flag : {"-version", "--version", "-version=true"}) {
    auto r = RunProgram(BROVEX_EXE, {flag}, tmp.path());
    EXPECT_EQ(r.exitCode, 0) << flag << r.err;
    ASSERT_FALSE(r.out.empty()) << flag;
    EXPECT_TRUE(std::regex_match(r.out.substr(0, r.out.size() - 1), kVersion)) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, "");
  }
  // The usage lists it; -version=false is no request for it.
  auto help = RunProgram(BROVEX_EXE, {"-h"}, tmp.path());
  EXPECT_NE(help.err.find("\n  -version\n"), std::string::npos) << help.err;
  auto off = RunProgram(BROVEX_EXE, {"-version=false"}, tmp.path(), {"RA=", "ELEBBS="});
  EXPECT_EQ(off.exitCode, 1);  // the door's own start: no door32.sys here
  EXPECT_EQ(off.out, "");
}

TEST(Release, CheckNamesTheVersionFirst) {
  testsupport::TempDir tmp;
  auto v = RunProgram(BROVEX_EXE, {"-version"}, tmp.path());
  auto r = RunProgram(BROVEX_EXE, {"-check"}, tmp.path(), {"RA=", "RABBS=", "ELE=", "ELEBBS="});
  std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(first.starts_with(v.out.substr(0, v.out.size() - 1) + " -check: ")) << first;
}

// The samples as the door reads them: the viewer line taken, every setting
// left at its default until the sysop removes its ";".
TEST(Release, SampleSettingsSetOnlyTheViewer) {
  for (auto [file, viewer] : {std::pair{"brovex.ini.sample", "unzip -l \"@\""},
                              std::pair{"BROVEX.INI", "tar -tvf \"@\""}}) {
    std::string text = testsupport::ReadAll(std::string(BROVEX_DOCS_DIR) + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
    elebbs::Settings s = elebbs::ParseINI(text);
    EXPECT_EQ(s.viewCmd, viewer) << file;
    for (const auto& [key, value] : s.values) {
      EXPECT_TRUE(key.starts_with(";")) << file << ": " << key << " = " << value;
    }
    for (std::string setting : {";syspath", ";viewtime", ";log"}) {
      EXPECT_TRUE(s.values.contains(setting)) << file << " does not show " << setting;
    }
  }
}

TEST(Release, ManualPageRendersWithoutWarnings) {
  // -ww: every warning groff knows; -z: render, print nothing.
  auto r = RunProgram("/usr/bin/groff", {"-man", "-ww", "-z", "-Tutf8", BROVEX_MANPAGE}, ".");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // man itself, the way a sysop reads it, where man-db is installed.
  if (testsupport::ReadAll("/usr/bin/man").empty()) return;
  r = RunProgram("/usr/bin/man", {"--warnings", "-l", BROVEX_MANPAGE}, ".",
                 {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat", "LC_ALL=C.UTF-8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (std::string section : {"SYNOPSIS", "OPTIONS", "LINK MODES", "FILES", "ENVIRONMENT",
                              "EXIT STATUS", "-version", "door32.sys", "viewtime", "log"}) {
    EXPECT_NE(r.out.find(section), std::string::npos) << section;
  }
  EXPECT_NE(r.out.find("brovex " BROVEX_PROJECT_VERSION), std::string::npos);
}

}  // namespace
