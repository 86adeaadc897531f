// The door's start-up failures as a BBS or a sysop sees them: exit codes and
// the lines on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// Blank values, so a system path set on the machine running the tests cannot reach the door and
// change the results; the usage gives %RA% as the default.
const std::vector<std::string> kCleanEnv = {"RA=", "RABBS=", "ELE=", "ELEBBS="};

// The door prints its node directory resolved, so a temporary directory reached through a symbolic
// link would not match as spelled.
std::string native(std::string p) { return std::filesystem::weakly_canonical(p).string(); }

TEST(Startup, CommandLine) {
  TempDir t;
  // An unknown flag, one after a valid flag, a missing value and a value that is no boolean: each
  // exits with 2, where a failed start exits with 1.
  for (const auto& args : std::vector<std::vector<std::string>>{{"-bogus"}, {"-ws", "-x=1"},
                                                                {"-sys"}, {"-local=maybe"}}) {
    auto r = RunProgram(BROVEX_EXE, args, t.path(), kCleanEnv);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.err.find("Usage of"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  auto bogus = RunProgram(BROVEX_EXE, {"-bogus"}, t.path(), kCleanEnv);
  EXPECT_EQ(bogus.err.substr(0, bogus.err.find('\n')), "flag provided but not defined: -bogus");
  // A word before the flags would leave them unread: the sysop's check
  // would start a session instead.
  auto late = RunProgram(BROVEX_EXE, {"1", "-check"}, t.path(), kCleanEnv);
  EXPECT_EQ(late.exitCode, 2);
  EXPECT_EQ(late.err.substr(0, late.err.find('\n')), "flag after an argument: -check follows 1");
  EXPECT_NE(late.err.find("Usage of"), std::string::npos) << late.err;

  // Help that was asked for exits with 0, though its text goes to standard error as it does after
  // a mistake.
  for (const char* help : {"-h", "-help", "--help"}) {
    auto r = RunProgram(BROVEX_EXE, {help}, t.path(), kCleanEnv);
    EXPECT_EQ(r.exitCode, 0) << help;
    EXPECT_NE(r.err.find("use local console instead of inherited socket"), std::string::npos);
    EXPECT_NE(r.err.find("EleBBS system path (default: %RA%)"), std::string::npos);
  }
}

TEST(Startup, NoDropFile) {
  TempDir t;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-ws"}}) {
    auto r = RunProgram(BROVEX_EXE, args, t.path(), kCleanEnv);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "door32.sys: door32.sys not found in current directory\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Startup, LocalWithoutBBSNamesThePaths) {
  TempDir t;
  std::string node = t.Mkdir("node1");
  // Only joined, never created, so the door has no BBS files to read there.
  std::string bbs = t.Join("nowhere");
  auto r = RunProgram(BROVEX_EXE, {"-local", "-sys=" + bbs}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "could not read current file area from EXITINFO.BBS or USERS.BBS\nsys=" + bbs +
                       " node=" + native(node) + "\n");
}

TEST(Startup, SettingsFileBesideExecutableSuppliesSysPath) {
  TempDir t;
  std::string bin = t.Mkdir("bin");
  std::string exe = bin + "/brovex";
  // A copy keeps the brovex.ini written next to it away from the shared executable; copy_file
  // carries over the permission to run.
  std::filesystem::copy_file(BROVEX_EXE, exe);
  std::string node = t.Mkdir("node1");
  // SysPath stands below a comment and a viewer line, in mixed case and with spaces around "=",
  // and must still be found.
  t.Write("bin/brovex.ini", "; viewer first\nview @\nSysPath = /from/ini\n");

  auto r = RunProgram(exe, {"-local"}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  // Matching up to " node=" rules out a longer path that merely begins with /from/ini.
  EXPECT_NE(r.err.find("\nsys=/from/ini node="), std::string::npos) << r.err;

  // The settings file is still in place, so this shows the flag overriding it, here with its value
  // as a separate argument.
  auto flagWins = RunProgram(exe, {"-local", "-sys", "/from/flag"}, node, kCleanEnv);
  EXPECT_NE(flagWins.err.find("\nsys=/from/flag node="), std::string::npos) << flagWins.err;
}

}  // namespace
