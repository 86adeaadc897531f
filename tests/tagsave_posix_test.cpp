// A tag list save that the disk refuses: the door's own file system (no
// fake) in a child process that cannot write, once because the disk is
// "full" (a file-size limit cuts the write half way) and once for want of
// permission. The save must fail with the reason, leave the old taglist.ra
// byte for byte, leave no temporary file behind, and not end the process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "elebbs/taglist.h"
#include "support/fixture_users.h"
#include "support/proc.h"
#include "support/random.h"
#include "support/tempdir.h"

namespace {

using testsupport::TagListRecord;
using testsupport::TempDir;

TEST(TagSave, RefusedByTheDiskKeepsTheOldList) {
  struct Case {
    const char* name;
    std::function<void(const std::string& node)> deny;  // run in the child
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"disk full",
       [](const std::string&) {
         // Room for the first 60 bytes of the new list only.
         struct rlimit lim = {60, 60};
         ::setrlimit(RLIMIT_FSIZE, &lim);
       },
       "file too large"},
      {"no permission",
       [](const std::string& node) {
         ::chmod(node.c_str(), 0555);
         // Permission bits do not stop root; a caller's door never runs as it.
         if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
       },
       "permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    std::filesystem::permissions(t.path(), std::filesystem::perms::all);
    const std::string node = t.Mkdir("node");
    const std::string old = TagListRecord({.name = "OLD1.ZIP", .area = 1, .record = 1}) +
                            TagListRecord({.name = "OLD2.ZIP", .area = 1, .record = 2});
    t.Write("node/taglist.ra", old);

    // The reason comes back on the child's standard output.
    auto child = testsupport::Process::Fork({.err = testsupport::kInherit}, [&] {
      auto tags = elebbs::LoadTagList(node);
      if (!tags || tags->size() != 2) return 2;
      elebbs::TagRecord added = (*tags)[0];
      added.RecordNum = 3;
      tags->push_back(added);
      c.deny(node);
      base::Status s = elebbs::SaveTagList(node, *tags);
      if (s) return 3;
      std::string m = s.error().Text();
      (void)!::write(1, m.data(), m.size());
      return 0;
    });
    ASSERT_TRUE(child) << child.error().Text();
    int rc = (*child)->Wait(std::chrono::seconds(30));
    const std::string& msg = (*child)->Out();
    std::filesystem::permissions(node, std::filesystem::perms::all);

    ASSERT_EQ(rc, 0) << "child: " << rc << " " << msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    EXPECT_EQ(testsupport::ReadAll(node + "/taglist.ra"), old);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(node))
      left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"taglist.ra"});
  }
}

// A door killed outright (SIGKILL: nothing of the door's runs) while it
// saves leaves the old list or the new one, whole, and nothing that
// outlives it: the list is written without a name, and what a kill in the
// instant between naming it and renaming it leaves the node's next door
// removes at its start.
TEST(TagSave, KilledMidSaveLeavesNoLitter) {
  TempDir t;
  const std::string node = t.Mkdir("node");
  const std::string one = TagListRecord({.name = "ONE.ZIP", .area = 1, .record = 1});
  const std::string two = one + TagListRecord({.name = "TWO.ZIP", .area = 1, .record = 2});
  t.Write("node/taglist.ra", one);
  testsupport::Rand rnd(25);
  for (int kill = 0; kill < 30; ++kill) {
    auto child = testsupport::Process::Fork({}, [&] {
      auto tags = elebbs::LoadTagList(node);
      if (!tags) return 2;
      for (unsigned i = 0;; ++i) {
        std::vector<elebbs::TagRecord> list = *tags;
        if (i % 2 == 0) list.resize(1);
        (void)elebbs::SaveTagList(node, list);
      }
    });
    ASSERT_TRUE(child) << child.error().Text();
    std::this_thread::sleep_for(std::chrono::microseconds(rnd.Between(0, 20000)));
    (*child)->Kill();
    std::string now = testsupport::ReadAll(node + "/taglist.ra");
    EXPECT_TRUE(now == one || now == two) << "kill " << kill << ": " << now.size() << " bytes";
    elebbs::RemoveStaleTagTemporaries(node);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(node))
      left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"taglist.ra"}) << "kill " << kill;
    t.Write("node/taglist.ra", two);
  }
}

}  // namespace
