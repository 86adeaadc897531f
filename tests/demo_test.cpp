// The demo installation that `make run` opens is one the door can read: the
// caller's area resolves and every listed area loads.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixture.h"
#include "elebbs/areas.h"
#include "elebbs/filedb.h"
#include "elebbs/session.h"
#include "support/proc.h"
#include "support/tempdir.h"
#include "sys/fs.h"

namespace {

TEST(Demo, BuildsAnInstallationTheDoorReads) {
  testsupport::TempDir t;
  std::string mkdemo = (std::filesystem::path(BROVEX_EXE).parent_path() / "mkdemo").string();
  auto r = testsupport::RunProgram(mkdemo, {t.Join("demo")}, t.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string sys = t.Join("demo/bbs");
  std::string node = t.Join("demo/node1");

  auto session = elebbs::ResolveSession(node, fixture::InstallAt(sys), "Jane Caller", "Jane", 2);
  EXPECT_EQ(session.Area, 1);
  EXPECT_EQ(session.AreaSrc, "EXITINFO.BBS");

  // The door runs in the node directory; area paths too long for FILES.RA
  // are relative to it.
  size_t files = 0, longNames = 0, missing = 0;
  {
    testsupport::InDir in(node);
    auto areas = elebbs::ListFileAreas(fixture::InstallAt(sys));
    EXPECT_EQ(areas.size(), 12u);
    for (const auto& a : areas) {
      auto ctx = elebbs::LoadArea(fixture::InstallAt(sys), a.AreaNum);
      ASSERT_TRUE(ctx) << a.Name << ": " << ctx.error().Text();
      EXPECT_NE(ctx->Group.Name, "") << a.Name;
      for (const auto& e : ctx->Entries) {
        ++files;
        if (e.DisplayName() != e.ShortName()) ++longNames;
        // The name shown is the one on disk, except for the files gone missing.
        bool onDisk = std::filesystem::exists(sys::Native(ctx->Entries.FullPath(e)));
        EXPECT_EQ(onDisk, !e.Hdr.Missing()) << ctx->Entries.FullPath(e);
        if (e.Hdr.Missing()) ++missing;
      }
    }
  }
  EXPECT_GE(files, 250u);
  EXPECT_GE(longNames, 40u);
  EXPECT_GE(missing, 5u);
}

}  // namespace
