// What a sysop sees of a release: the version the door reports, in -version,
// in the usage and on the first line of -check, and the manual pages as man
// renders them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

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

// The samples as the door reads them: nothing set, so the built-in viewer
// and every default hold until the sysop removes a ";"; each setting shown.
TEST(Release, SampleSettingsSetNothing) {
  for (auto [file, viewer] : {std::pair{"brovex.ini.sample", "unzip -l \"@\""},
                              std::pair{"BROVEX.INI", "tar -tvf \"@\""}}) {
    std::string text = testsupport::ReadAll(std::string(BROVEX_DOCS_DIR) + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
    elebbs::Settings s = elebbs::ParseINI(text);
    EXPECT_EQ(s.viewCmd, "") << file;
    EXPECT_TRUE(s.values.empty()) << file;
    EXPECT_TRUE(s.notes.empty()) << file;
    for (std::string setting :
         {";viewer = " + std::string(viewer), std::string(";syspath = "),
          std::string(";viewtime = "), std::string(";log = "), std::string(";mouse = ")}) {
      EXPECT_NE(text.find("\n" + setting), std::string::npos)
          << file << " does not show " << setting;
    }
    // Uncommented, each line is a setting the door reads without a note.
    std::string on;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ';' && (i == 0 || text[i - 1] == '\n') && i + 1 < text.size() &&
          text[i + 1] >= 'a' && text[i + 1] <= 'z') {
        continue;
      }
      on += text[i];
    }
    elebbs::Settings all = elebbs::ParseINI(on);
    EXPECT_EQ(all.viewCmd, viewer) << file;
    EXPECT_TRUE(all.notes.empty()) << file;
    EXPECT_EQ(all.values.size(), 4u) << file;
  }
}

TEST(Release, ManualPagesRenderWithoutWarnings) {
  struct Page {
    std::string path;
    std::vector<std::string> shows;
  } pages[] = {
      {BROVEX_MANPAGE,
       {"SYNOPSIS", "OPTIONS", "LINK MODES", "FILES", "ENVIRONMENT", "EXIT STATUS", "-version",
        "door32.sys", "viewtime", "log"}},
      {std::string(BROVEX_DOCS_DIR) + "/brovex-look.1",
       {"SYNOPSIS", "OPTIONS", "EXIT STATUS", "-version", "--brovex-look-inside", "brovex(1)"}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.path);
    // -ww: every warning groff knows; -z: render, print nothing.
    auto r = RunProgram("/usr/bin/groff", {"-man", "-ww", "-z", "-Tutf8", p.path}, ".");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // man itself, the way a sysop reads it, where man-db is installed.
    if (testsupport::ReadAll("/usr/bin/man").empty()) continue;
    r = RunProgram("/usr/bin/man", {"--warnings", "-l", p.path}, ".",
                   {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string& section : p.shows) {
      EXPECT_NE(r.out.find(section), std::string::npos) << section;
    }
    EXPECT_NE(r.out.find("brovex " BROVEX_PROJECT_VERSION), std::string::npos);
  }
}

}  // namespace
