// BBS files as years of other programs leave them: cut short, empty, full
// of garbage, or enormous. Every reader must give an answer (or its error)
// without crashing and without reading more than it can use; each case here
// would hang or exhaust memory if a reader trusted a file's size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "door32/door32.h"
#include "elebbs/areas.h"
#include "elebbs/filedb.h"
#include "elebbs/ini.h"
#include "elebbs/limits.h"
#include "elebbs/install.h"
#include "elebbs/session.h"
#include "elebbs/taglist.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"
#include "sys/fs.h"
#include "sys/run.h"

namespace {

using fixture::FileSpec;
using fixture::Install;
using testsupport::TempDir;

// An installation with one area (3) of three files.
struct BBS {
  // tmp comes first because the paths of the other two members are built from it. Destruction runs
  // the other way, so the directory goes last.
  TempDir tmp;
  Install in{tmp.Join("bbs")};
  std::string node = tmp.Join("node");

  BBS() {
    // Areas 1 and 2 are there so that a lookup of area 3 that goes wrong has something else to
    // return: a test can tell the fallback, First, from the real DOS tools.
    in.AddGroup({.num = 1, .name = "Utilities"});
    in.AddArea({.num = 1, .name = "First"});
    in.AddArea({.num = 2, .name = "Second"});
    in.AddArea({.num = 3, .name = "DOS tools", .group = 1});
    in.AddFile(3, {.name = "PKZ204G.EXE", .size = 10, .description = "PKZIP 2.04g"});
    in.AddFile(3, {.name = "README.TXT", .size = 20, .description = "Read me\nfirst"});
    in.AddFile(3, {.name = "LIST.ZIP", .size = 30, .longName = "the full list.zip"});
    EXPECT_TRUE(in.Write());
    // The node directory lies beside the installation, so it has to be made separately before
    // tests put drop files in it.
    EXPECT_TRUE(fixture::MakeDirs(node));
  }

  // Makes path a link to a device that never ends, or a FIFO that no one
  // writes to: either would hold a reader that opened it as a file.
  void notAFile(const std::string& path, bool fifo) const {
    // Neither a FIFO nor a link can be made over an existing path, and the fixture has already
    // written some of these files.
    std::filesystem::remove(path);
    if (fifo) {
      // Opening a FIFO to read waits until someone opens it to write, so a reader must look at the
      // file's type before it opens it in the ordinary way.
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
    } else {
      // The path itself is a link, so the check has to judge what the link leads to. Reading
      // /dev/zero never reaches an end.
      std::filesystem::create_symlink("/dev/zero", path);
    }
  }
};

// Overwrites bytes in place. Opening for both reading and writing keeps what is in the file, where
// writing alone would empty it; it also means that the file must exist already. Seeking is what
// lets a test put text gigabytes into a sparse file.
void writeAt(const std::string& path, uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << path;
}

// Each case swaps one file for a device or a FIFO and states how its reader gives up. Files the
// door cannot do without produce an error that names the path. Optional ones fall back to
// defaults, zeros or empty lists.
TEST(BadFiles, FilesThatAreNotFiles) {
  struct Case {
    const char* file;
    // Path and check take the installation as an argument because each run builds a new one, after
    // this table is made.
    std::function<std::string(BBS&)> path;
    std::function<void(BBS&)> check;
  };
  const std::vector<Case> cases = {
      {"door32.sys", [](BBS& b) { return b.node + "/door32.sys"; },
       [](BBS& b) {
         auto d = door32::Parse(b.node + "/door32.sys");
         ASSERT_FALSE(d.has_value());
         EXPECT_EQ(d.error().Text(), "read " + b.node + "/door32.sys: not a regular file");
       }},
      {"brovex.ini", [](BBS& b) { return b.node + "/brovex.ini"; },
       [](BBS& b) {
         auto s = elebbs::LoadINI(b.node);
         EXPECT_EQ(s.viewCmd, "");
         EXPECT_TRUE(s.values.empty());
       }},
      {"DOOR.SYS", [](BBS& b) { return b.node + "/door.sys"; },
       [](BBS& b) { EXPECT_EQ(elebbs::ParseDoorSysUserRec(b.node), 0); }},
      {"CONFIG.RA", [](BBS& b) { return b.in.sysDir + "/config.ra"; },
       [](BBS& b) {
         EXPECT_EQ(fixture::InstallAt(b.in.sysDir).FileBase, elebbs::forceBack(b.in.fileBase));
       }},
      {"FILES.RA", [](BBS& b) { return b.in.sysDir + "/files.ra"; },
       [](BBS& b) {
         // The same unreadable file shows both manners: the lookup passes the read error on, while
         // the list of areas just comes out empty.
         auto a = elebbs::FindArea(fixture::InstallAt(b.in.sysDir), 3);
         ASSERT_FALSE(a.has_value());
         EXPECT_EQ(a.error().Text(), "read " + b.in.sysDir + "/files.ra: not a regular file");
         EXPECT_TRUE(elebbs::ListFileAreas(fixture::InstallAt(b.in.sysDir)).empty());
       }},
      {"FGROUPS.RA", [](BBS& b) { return b.in.sysDir + "/fgroups.ra"; },
       [](BBS& b) {
         bool found = true;
         elebbs::FindGroup(fixture::InstallAt(b.in.sysDir), 1, found);
         EXPECT_FALSE(found);
       }},
      {"fdb3.hdr", [](BBS& b) { return b.in.HdrPath(3); },
       [](BBS& b) {
         // Without its header file an area has no entries to show, so loading fails. The text has
         // the path twice because the read error is wrapped in the area's own.
         auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
         ASSERT_FALSE(ctx.has_value());
         const std::string hdr = b.in.HdrPath(3);
         EXPECT_EQ(ctx.error().Text(),
                   "open FDB header " + hdr + ": read " + hdr + ": not a regular file");
       }},
      {"fdb3.txt", [](BBS& b) { return b.in.TxtPath(3); },
       [](BBS& b) {
         // The text file only adds descriptions, so losing it must not cost the caller the area:
         // all three entries are there, with empty descriptions.
         auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
         ASSERT_TRUE(ctx.has_value()) << ctx.error().Text();
         ASSERT_EQ(ctx->Entries.size(), 3u);
         for (const auto& e : ctx->Entries) EXPECT_EQ(e.Description(), "") << e.ShortName();
       }},
      {"USERS.BBS", [](BBS& b) { return b.in.sysDir + "/users.bbs"; },
       [](BBS& b) {
         // Record number 5 is asked for, but with no readable user file the session ends up with
         // area 0, meaning that none was found.
         EXPECT_EQ(elebbs::ResolveSession(b.node, fixture::InstallAt(b.in.sysDir), "Ann", "", 5).Area, 0);
       }},
      {"EXITINFO.BBS", [](BBS& b) { return b.node + "/exitinfo.bbs"; },
       [](BBS& b) {
         EXPECT_EQ(elebbs::ResolveSession(b.node, fixture::InstallAt(b.in.sysDir), "Ann", "", 0).Area, 0);
       }},
      {"taglist.ra", [](BBS& b) { return b.node + "/taglist.ra"; },
       [](BBS& b) {
         auto tags = elebbs::LoadTagList(b.node);
         ASSERT_FALSE(tags.has_value());
         EXPECT_EQ(tags.error().Text(), "read " + b.node + "/taglist.ra: not a regular file");
       }},
  };
  for (const Case& c : cases) {
    for (bool fifo : {false, true}) {
      // The checks run inside lambdas shared by both kinds, so a failure there could not otherwise
      // tell which file and which kind it was.
      SCOPED_TRACE(std::string(c.file) + (fifo ? " as a FIFO" : " as /dev/zero"));
      // Built anew for each run, as the swap destroys one of its files and must not carry over
      // into the next case.
      BBS b;
      b.notAFile(c.path(b), fifo);
      c.check(b);
    }
  }
}

TEST(BadFiles, DescriptionsWithoutAnEnd) {
  // A text file with no zero byte and every header pointing at its start:
  // read as written, each description would be the whole file.
  BBS b;
  b.in.files[3].clear();
  for (int i = 0; i < 300; ++i)
    b.in.AddFile(3, {.name = "F" + std::to_string(i) + ".ZIP", .descPtr = 0, .onDisk = false});
  ASSERT_TRUE(b.in.Write());
  // Written after the installation so that it replaces the text file made there. At 4 MiB for each
  // of 300 entries, unbounded reading would hold about 1.2 GB.
  ASSERT_TRUE(fixture::WriteBytes(b.in.TxtPath(3), std::string(4 << 20, 'A')));

  auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
  ASSERT_TRUE(ctx.has_value()) << ctx.error().Text();
  ASSERT_EQ(ctx->Entries.size(), 300u);
  for (const auto& e : ctx->Entries)
    ASSERT_EQ(e.Description(), std::string(elebbs::limits::kDescription, 'A'));
}

// A limit on each description is not enough when many entries point at the same text, so there is
// also a budget for the area as a whole.
TEST(BadFiles, AllDescriptionsShareOneBound) {
  BBS b;
  b.in.files[3].clear();
  // This many full descriptions use up the budget, and the 100 entries on top must find it spent.
  const size_t n = elebbs::limits::kDescriptionBudget / elebbs::limits::kDescription + 100;
  for (size_t i = 0; i < n; ++i)
    b.in.AddFile(3, {.name = "F" + std::to_string(i), .descPtr = 0, .onDisk = false});
  ASSERT_TRUE(b.in.Write());
  ASSERT_TRUE(fixture::WriteBytes(b.in.TxtPath(3), std::string(64 << 10, 'x')));

  auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
  ASSERT_TRUE(ctx.has_value()) << ctx.error().Text();
  // Running out of budget costs descriptions, not entries: every file is still listed.
  ASSERT_EQ(ctx->Entries.size(), n);
  size_t total = 0;
  for (const auto& e : ctx->Entries) total += e.Description().size();
  // The sum meets the budget exactly. It counts each entry's copy, although all of them come from
  // the same 64 KiB of text.
  EXPECT_EQ(total, elebbs::limits::kDescriptionBudget);
  EXPECT_EQ(ctx->Entries.front().Description().size(), elebbs::limits::kDescription);
  EXPECT_EQ(ctx->Entries.back().Description(), "");
}

TEST(BadFiles, TextFileOfGigabytes) {
  // A sparse text file of 3 GiB: offsets inside the part read give their
  // text, offsets gigabytes in (and negative ones) give nothing.
  BBS b;
  b.in.files[3].clear();
  // Three kinds of offset: near the start, far beyond what is read, and negative. The far ones, 1
  // GiB and just under 2 GiB, still lie inside the file, so comparing them with the file's size
  // would not rule them out.
  b.in.AddFile(3, {.name = "NEAR.ZIP", .descPtr = 4, .lfnPtr = 100, .onDisk = false});
  b.in.AddFile(3,
               {.name = "FAR.ZIP", .descPtr = 0x7ffffff0, .lfnPtr = 0x40000000, .onDisk = false});
  b.in.AddFile(3, {.name = "NEG.ZIP", .descPtr = -100, .lfnPtr = INT32_MIN, .onDisk = false});
  ASSERT_TRUE(b.in.Write());
  const std::string txt = b.in.TxtPath(3);
  // The shift needs 64 bits, as 3 GiB does not fit in an int. The file is sparse, so it takes up
  // hardly any disk space.
  ASSERT_TRUE(fixture::WriteSized(txt, uint64_t{3} << 30));
  // The length is given so that the zero byte goes into the file too: it is what ends a text
  // there. 9 + 2 + 6 letters and line-break bytes and the zero make 18.
  writeAt(txt, 4, std::string("near text\r\nline 2\0", 18));
  writeAt(txt, 100, std::string("a near long name.zip\0", 21));
  // There is real text at the far offset, so the empty description below comes from the bound on
  // reading and not from an empty spot in the file.
  writeAt(txt, 0x7ffffff0, std::string("far text\0", 9));

  auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
  ASSERT_TRUE(ctx.has_value()) << ctx.error().Text();
  const auto& es = ctx->Entries;
  ASSERT_EQ(es.size(), 3u);
  // CR LF comes back as a single line feed.
  EXPECT_EQ(es[0].Description(), "near text\nline 2");
  EXPECT_EQ(es[0].DisplayName(), "a near long name.zip");
  EXPECT_EQ(es[1].Description(), "");
  // With no long name to read, the entry is shown under its short one.
  EXPECT_EQ(es[1].DisplayName(), "FAR.ZIP");
  EXPECT_EQ(es[2].Description(), "");
  EXPECT_EQ(es[2].DisplayName(), "NEG.ZIP");
}

// Every possible length is tried, from nothing to the whole file, so a reader that steps past a
// partial record is caught wherever the cut falls.
TEST(BadFiles, EveryCutOfTheAreaFiles) {
  BBS b;
  const std::string filesRA = b.in.sysDir + "/files.ra";
  const std::string full = testsupport::ReadAll(filesRA);
  ASSERT_EQ(full.size(), 3 * elebbs::kFilesAreaSize);
  for (size_t n = 0; n <= full.size(); ++n) {
    ASSERT_TRUE(fixture::WriteBytes(filesRA, full.substr(0, n)));
    // Only whole records count. With records of 168 bytes, a cut at 400 leaves two areas and 64
    // bytes that must be ignored.
    const size_t whole = n / elebbs::kFilesAreaSize;
    auto a = elebbs::FindArea(fixture::InstallAt(b.in.sysDir), 3);
    if (whole == 3) {
      ASSERT_TRUE(a.has_value()) << n;
      EXPECT_EQ(a->Name, "DOS tools") << n;
    } else if (whole == 0) {
      ASSERT_FALSE(a.has_value()) << n;
      EXPECT_EQ(a.error().Text(), "file area 3 not found in FILES.RA") << n;
    } else {
      // Not there: the first named area stands in.
      ASSERT_TRUE(a.has_value()) << n;
      EXPECT_EQ(a->AreaNum, 1) << n;
    }
    // The list has no fallback, so its size shows directly how many records were accepted.
    EXPECT_EQ(elebbs::ListFileAreas(fixture::InstallAt(b.in.sysDir)).size(), whole) << n;
  }

  const std::string hdr = testsupport::ReadAll(b.in.HdrPath(3));
  const std::string txt = testsupport::ReadAll(b.in.TxtPath(3));
  // The second half needs area 3 to be found at every step, so FILES.RA is whole here and only the
  // area's header and text files shrink.
  ASSERT_TRUE(fixture::WriteBytes(filesRA, full));
  for (size_t n = 0; n <= hdr.size(); ++n) {
    ASSERT_TRUE(fixture::WriteBytes(b.in.HdrPath(3), hdr.substr(0, n)));
    // The text file cut in step, so offsets run past its end too.
    ASSERT_TRUE(fixture::WriteBytes(b.in.TxtPath(3), txt.substr(0, n * txt.size() / hdr.size())));
    auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
    ASSERT_TRUE(ctx.has_value()) << n;
    // The division drops the partial header at the end. With no whole header left, the area still
    // loads and is empty.
    EXPECT_EQ(ctx->Entries.size(), n / elebbs::kFilesHdrSize) << n;
  }
}

// An empty file is a regular one, so these readers get past the type check and must cope with
// having no bytes at all.
TEST(BadFiles, EmptyFiles) {
  BBS b;
  for (const std::string& p : {b.in.HdrPath(3), b.in.TxtPath(3), b.in.sysDir + "/fgroups.ra"})
    ASSERT_TRUE(fixture::WriteBytes(p, ""));
  auto ctx = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
  ASSERT_TRUE(ctx.has_value()) << ctx.error().Text();
  EXPECT_TRUE(ctx->Entries.empty());
  // The area belongs to group 1, but the group file has no records, so the group stays at number
  // 0.
  EXPECT_EQ(ctx->Group.AreaNum, 0);

  // Together with the user file in the system directory below, this empties every place where the
  // session could find the caller's area.
  for (const char* f : {"users.bbs", "exitinfo.bbs", "door.sys"})
    ASSERT_TRUE(fixture::WriteBytes(b.node + "/" + f, ""));
  ASSERT_TRUE(fixture::WriteBytes(b.in.sysDir + "/users.bbs", ""));
  EXPECT_EQ(elebbs::ResolveSession(b.node, fixture::InstallAt(b.in.sysDir), "Ann", "", 1).Area, 0);

  ASSERT_TRUE(fixture::WriteBytes(b.in.sysDir + "/files.ra", ""));
  auto none = elebbs::LoadArea(fixture::InstallAt(b.in.sysDir), 3);
  ASSERT_FALSE(none.has_value());
  // An empty FILES.RA reads without trouble and holds no area, so the message says not found and
  // not that reading failed.
  EXPECT_EQ(none.error().Text(), "file area 3 not found in FILES.RA");
}

TEST(BadFiles, UserRecordPastTheSearchedPart) {
  // The search by name reads a bounded part of USERS.BBS; a record number
  // still reaches a record beyond it.
  BBS b;
  const std::string users = b.in.sysDir + "/users.bbs";
  // Record numbers count from 1, so record rec starts at (rec - 1) record sizes. The 50 puts it
  // well past the part that the search by name reads.
  const uint64_t rec = elebbs::limits::kUserFile / testsupport::kUsersRecordSize + 50;
  // Ten more records follow, so the wanted one is not at the very end of the file.
  ASSERT_TRUE(fixture::WriteSized(users, (rec + 10) * testsupport::kUsersRecordSize));
  writeAt(users, (rec - 1) * testsupport::kUsersRecordSize,
          testsupport::UserRecord({.name = "Ann Smith", .fileArea = 3, .fileGroup = 1}));

  auto found =
      elebbs::ResolveSession(b.node, fixture::InstallAt(b.in.sysDir), "Ann Smith", "", static_cast<int32_t>(rec));
  EXPECT_EQ(found.AreaSrc, "USERS.BBS");
  EXPECT_EQ(found.Area, 3);
  EXPECT_EQ(found.Group, 1);
  // With record number 0 only the search by name is left. It stops before Ann's record, so no area
  // is found.
  EXPECT_EQ(elebbs::ResolveSession(b.node, fixture::InstallAt(b.in.sysDir), "Ann Smith", "", 0).Area, 0);
}

TEST(BadFiles, ReadAtStopsAtItsLimit) {
  // Even a read limited to 1000 bytes is refused on a device: the type is checked whatever the
  // limit.
  auto zero = sys::ReadAt("/dev/zero", 1 << 20, 1000);
  ASSERT_FALSE(zero.has_value());
  EXPECT_EQ(zero.error().Text(), "read /dev/zero: not a regular file");

  TempDir t;
  const std::string p = t.Join("f");
  ASSERT_TRUE(fixture::WriteBytes(p, "0123456789"));
  struct Case {
    uint64_t offset;
    size_t limit;
    std::string want;
  };
  for (const Case& c :
       std::vector<Case>{{0, 4, "0123"}, {8, 4, "89"}, {10, 4, ""}, {1000, 4, ""}, {3, 0, ""}}) {
    auto r = sys::ReadAt(p, c.offset, c.limit);
    ASSERT_TRUE(r.has_value()) << c.offset;
    EXPECT_EQ(*r, c.want) << c.offset << "+" << c.limit;
  }
  bool more = false;
  // more tells a file that just fits the limit from one that was cut: 10 bytes with a limit of 10
  // leave nothing behind, with a limit of 9 they leave one.
  EXPECT_EQ(sys::ReadFileHead(p, 10, &more).value(), "0123456789");
  EXPECT_FALSE(more);
  EXPECT_EQ(sys::ReadFileHead(p, 9, &more).value(), "012345678");
  EXPECT_TRUE(more);
  // A directory is no regular file either and gives an error.
  EXPECT_FALSE(sys::ReadAt(t.path(), 0, 10).has_value());
}

TEST(BadFiles, ViewerOutputThatNeverEnds) {
  // The pager would wait for the end of an endless output, holding all of it.
  for (const char* cmd : {"yes", "cat /dev/zero; echo unreachable"}) {
    sys::Captured c = sys::RunCaptured(cmd, "");
    // Capture stops at exactly the limit, and the command must then be ended, or this call would
    // never return.
    EXPECT_EQ(c.output.size(), sys::kMaxCaptured) << cmd;
    // Being cut off at the limit does not count as a failure, so the part that was captured can
    // still be shown.
    EXPECT_FALSE(c.failed) << cmd << ": " << c.err.Text();
  }
  sys::Captured small = sys::RunCaptured("printf 'a\\nb'; exit 3", "");
  // A command that exits with an error keeps its output, and the status is reported beside it.
  EXPECT_EQ(small.output, "a\nb");
  EXPECT_EQ(small.err.Text(), "exit status 3");
}

}  // namespace
