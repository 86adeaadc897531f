// The real door started on installations with one damaged file each: a drop
// file with a line of a megabyte, data files that are empty, endless (a
// link to /dev/zero), a FIFO nobody writes to, a directory, or gigabytes
// long. The door must neither
// crash nor hang: a file it cannot do without ends start-up with its
// message and exit code 1; one it can do without is passed over and the
// browser runs (here on a console whose input has already ended, so it
// closes at once with 0).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/proc.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kCleanEnv = {"RA=", "RABBS=", "ELE=", "ELEBBS="};

struct Case {
  const char* name;
  bool local;  // -local; else door32.sys names a socket the door cannot use
  std::function<void(const fixture::Install&, const std::string& node)> damage;
  int exitCode;
  std::string errStart;  // what standard error begins with
};

void endless(const std::string& path) {
  fs::remove(path);
  fs::create_symlink("/dev/zero", path);
}

// Opened as a file, a FIFO with no writer holds the reader for ever.
void fifo(const std::string& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

TEST(BadStart, DamagedFiles) {
  // Every case gets a fresh installation under a fresh directory; the node
  // path in a message is matched by its end.
  const std::string node1 = "<node>";
  const std::string cut = "file area 3: file area 3 not found in FILES.RA\nsys=";
  const std::vector<Case> cases = {
      {"FILES.RA empty", true,
       [](const fixture::Install& in, const std::string&) {
         (void)fixture::WriteBytes(in.sysDir + "/files.ra", "");
       },
       1, cut},
      {"FILES.RA endless", true,
       [](const fixture::Install& in, const std::string&) { endless(in.sysDir + "/files.ra"); }, 1,
       "file area 3: read " + std::string("<sys>") + "/files.ra: not a regular file\nsys="},
      {"FILES.RA a FIFO", true,
       [](const fixture::Install& in, const std::string&) { fifo(in.sysDir + "/files.ra"); }, 1,
       "file area 3: read " + std::string("<sys>") + "/files.ra: not a regular file\nsys="},
      {"FGROUPS.RA a FIFO", true,
       [](const fixture::Install& in, const std::string&) { fifo(in.sysDir + "/fgroups.ra"); },
       0, ""},
      {"USERS.BBS a FIFO", true,
       [](const fixture::Install& in, const std::string&) { fifo(in.sysDir + "/users.bbs"); }, 0,
       ""},
      {"EXITINFO.BBS a FIFO", true,
       [](const fixture::Install&, const std::string& node) { fifo(node + "/EXITINFO.BBS"); }, 1,
       "could not read current file area from EXITINFO.BBS or USERS.BBS\n"},
      {"header file a FIFO", true,
       [](const fixture::Install& in, const std::string&) { fifo(in.HdrPath(3)); }, 1,
       "file area 3: open FDB header "},
      {"text file a FIFO", true,
       [](const fixture::Install& in, const std::string&) { fifo(in.TxtPath(3)); }, 0, ""},
      {"taglist.ra a FIFO", true,
       [](const fixture::Install&, const std::string& node) { fifo(node + "/taglist.ra"); }, 0,
       ""},
      {"brovex.ini a FIFO", true,
       [](const fixture::Install&, const std::string& node) { fifo(node + "/brovex.ini"); }, 0,
       ""},
      {"the log a FIFO", true,
       [](const fixture::Install&, const std::string& node) {
         (void)fixture::WriteBytes(node + "/brovex.ini", "view @\nlog = door.log\n");
         fifo(node + "/door.log");
       },
       0, ""},
      {"door32.sys a FIFO", false,
       [](const fixture::Install&, const std::string& node) { fifo(node + "/door32.sys"); }, 1,
       "door32.sys: read " + node1 + "/door32.sys: not a regular file\n"},
      {"header file missing", true,
       [](const fixture::Install& in, const std::string&) { fs::remove(in.HdrPath(3)); }, 1,
       "file area 3: open FDB header "},
      {"header file a directory", true,
       [](const fixture::Install& in, const std::string&) {
         fs::remove(in.HdrPath(3));
         fs::create_directory(in.HdrPath(3));
       },
       1, "file area 3: open FDB header "},
      {"header file endless", true,
       [](const fixture::Install& in, const std::string&) { endless(in.HdrPath(3)); }, 1,
       "file area 3: open FDB header "},
      {"text file of 3 GiB", true,
       [](const fixture::Install& in, const std::string&) {
         (void)fixture::WriteSized(in.TxtPath(3), uint64_t{3} << 30);
       },
       0, ""},
      {"taglist.ra endless", true,
       [](const fixture::Install&, const std::string& node) { endless(node + "/taglist.ra"); }, 0,
       ""},
      {"brovex.ini endless", true,
       [](const fixture::Install&, const std::string& node) { endless(node + "/brovex.ini"); }, 0,
       ""},
      // An unreadable drop file says nothing of where the caller is: the
      // door stops rather than guess the console.
      {"door32.sys with a line of a megabyte", false,
       [](const fixture::Install&, const std::string& node) {
         (void)fixture::WriteBytes(node + "/door32.sys",
                                   "2\r\n7\r\n" + std::string(1 << 20, 'x') + "\r\n");
       },
       1, "door32.sys: read " + node1 + "/door32.sys: file too large\n"},
      {"door32.sys endless", false,
       [](const fixture::Install&, const std::string& node) { endless(node + "/door32.sys"); }, 1,
       "door32.sys: read " + node1 + "/door32.sys: not a regular file\n"},
      {"door32.sys not a drop file", false,
       [](const fixture::Install&, const std::string& node) {
         (void)fixture::WriteBytes(node + "/door32.sys", "COM1:\r\n7\r\n");
       },
       1, "door32.sys: comm type on line 1 is not a number\n"},
      // With -local the sysop carries on at the console.
      {"door32.sys not a drop file, -local", true,
       [](const fixture::Install&, const std::string& node) {
         (void)fixture::WriteBytes(node + "/door32.sys", "COM1:\r\n7\r\n");
       },
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir tmp;
    fixture::Install in(tmp.Join("bbs"));
    in.AddArea({.num = 3, .name = "Utilities"});
    in.AddFile(3, {.name = "FILE.ZIP", .size = 10, .description = "A file"});
    ASSERT_TRUE(in.Write());
    const std::string node = tmp.Join("bbs/node1");
    testsupport::UserFields u{.name = "Jane Doe", .fileArea = 3};
    ASSERT_TRUE(fixture::WriteBytes(node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
    ASSERT_TRUE(fixture::WriteBytes(
        node + "/door32.sys",
        "0\r\n0\r\n38400\r\nEleBBS\r\n1\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n1\r\n"));
    c.damage(in, node);

    std::vector<std::string> args = {"-sys=" + in.sysDir};
    if (c.local) args.push_back("-local");
    auto r = testsupport::RunProgram(BROVEX_EXE, args, node, kCleanEnv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string want = c.errStart;
    if (size_t at = want.find(node1); at != std::string::npos) want.replace(at, node1.size(), node);
    if (size_t at = want.find("<sys>"); at != std::string::npos) want.replace(at, 5, in.sysDir);
    EXPECT_EQ(r.err.substr(0, want.size()), want) << r.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace
