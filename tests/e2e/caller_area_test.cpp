// The door finds the caller's area from the files the BBS left for the node,
// run as a sysop runs it with -local: the area that cannot be opened is
// reported on standard error together with where it came from.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixture_users.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

const std::vector<std::string> kCleanEnv = {"RA=", "RABBS=", "ELE=", "ELEBBS="};

std::string native(const std::string& p) {
  return std::filesystem::weakly_canonical(p).string();
}

TEST(CallerArea, FromExitInfoInTheNodeDirectory) {
  TempDir t;
  std::string bbs = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  t.Write("bbs/node1/EXITINFO.BBS", testsupport::ExitInfo({"Jane Doe", "", 12, 3}));
  // door32.sys names the caller; comm type 0 keeps the door on the console.
  t.Write("bbs/node1/door32.sys",
          "0\r\n0\r\n38400\r\nEleBBS\r\n4\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n1\r\n");
  auto r = RunProgram(BROVEX_EXE, {"-local", "-sys=" + bbs}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "file area 12: FILES.RA not found in " + bbs + "\nsys=" + bbs +
                       " node=" + native(node) +
                       " area-src=EXITINFO.BBS group-src=EXITINFO.BBS group=3\n");
}

TEST(CallerArea, FromUsersBBSByDoorSysRecordNumber) {
  TempDir t;
  std::string bbs = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  // No door32.sys: the local caller has no real name, so record 2 of
  // USERS.BBS, named by DOOR.SYS, is taken as it is.
  t.Write("bbs/msgbase/USERS.BBS", testsupport::UsersBBS({{"Sysop", "", 1, 1},
                                                          {"Jane Doe", "", 7, 2},
                                                          {"Zed", "", 9, 4}}));
  t.Write("bbs/node1/DOOR.SYS", testsupport::DoorSys("2", ""));
  auto r = RunProgram(BROVEX_EXE, {"-local", "-sys=" + bbs}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "file area 7: FILES.RA not found in " + bbs + "\nsys=" + bbs +
                       " node=" + native(node) +
                       " area-src=USERS.BBS group-src=USERS.BBS group=2\n");
}

TEST(CallerArea, NameWithLettersBeyondASCII) {
  TempDir t;
  std::string bbs = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  // EleBBS writes the name in door32.sys as it keeps it in USERS.BBS, in
  // CP437. door32.sys names record 2, which is someone else's, so only the
  // caller's name leads to the right record.
  const std::string name = "J\x81rgen M\x81ller";
  t.Write("bbs/msgbase/USERS.BBS", testsupport::UsersBBS({{"Sysop", "", 1, 1},
                                                          {"Ann", "", 2, 1},
                                                          {name, "", 7, 2}}));
  t.Write("bbs/node1/door32.sys",
          "0\r\n0\r\n38400\r\nEleBBS\r\n2\r\n" + name + "\r\nJM\r\n10\r\n60\r\n1\r\n1\r\n");
  auto r = RunProgram(BROVEX_EXE, {"-local", "-sys=" + bbs}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "file area 7: FILES.RA not found in " + bbs + "\nsys=" + bbs +
                       " node=" + native(node) +
                       " area-src=USERS.BBS group-src=USERS.BBS group=2\n");
}

// No EXITINFO.BBS, and door32.sys gives user record 0: the caller is found
// by name in a USERS.BBS of 40,000 records, at the last one. Record 10
// carries the caller's name in its location field, 36 bytes in, with an
// area-like word where a record starting there would keep its area: only a
// search at every byte would take it for the caller's record.
TEST(CallerArea, ByNameInALargeUsersBBS) {
  TempDir t;
  std::string bbs = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  constexpr int kUsers = 40000;
  std::vector<testsupport::UserFields> users;
  for (int i = 0; i < kUsers - 1; ++i) {
    users.push_back({.name = "User " + std::to_string(i), .fileArea = 1, .fileGroup = 1});
  }
  users.push_back({.name = "Jane Doe", .fileArea = 7, .fileGroup = 2});
  std::string blob = testsupport::UsersBBS(users);
  const size_t decoy = 10 * testsupport::kUsersRecordSize + 36;
  testsupport::PutPascalBytes(blob, decoy, 25, "Jane Doe");
  blob[decoy + 955] = 5;
  blob[decoy + 956] = 0;
  t.Write("bbs/msgbase/USERS.BBS", blob);
  t.Write("bbs/node1/door32.sys",
          "0\r\n0\r\n38400\r\nEleBBS\r\n0\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n1\r\n");
  auto r = RunProgram(BROVEX_EXE, {"-local", "-sys=" + bbs}, node, kCleanEnv);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "file area 7: FILES.RA not found in " + bbs + "\nsys=" + bbs + " node=" +
                       native(node) + " area-src=USERS.BBS group-src=USERS.BBS group=2\n");
}

}  // namespace
