// A tag list save that the disk refuses: the door's own file system (no
// fake) in a child process that cannot write, once because the disk is
// "full" (a file-size limit cuts the write half way) and once for want of
// permission. The save must fail with the reason, leave the old taglist.ra
// byte for byte, leave no temporary file behind, and not end the process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "elebbs/taglist.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"

namespace {

using testsupport::TagListRecord;
using testsupport::TempDir;

// Runs f in a child; the child's exit code is f's result, or -signal when
// a signal ended it. msg receives what f wrote into it.
int inChild(const std::function<int(std::string&)>& f, std::string& msg) {
  int fds[2];
  if (::pipe(fds) != 0) return -1000;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string m;
    int rc = f(m);
    (void)!::write(fds[1], m.data(), m.size());
    ::_exit(rc);
  }
  ::close(fds[1]);
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) msg.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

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
       "File too large"},
      {"no permission",
       [](const std::string& node) {
         ::chmod(node.c_str(), 0555);
         // Permission bits do not stop root; a caller's door never runs as it.
         if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
       },
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    std::filesystem::permissions(t.path(), std::filesystem::perms::all);
    const std::string node = t.Mkdir("node");
    const std::string old = TagListRecord({.name = "OLD1.ZIP", .area = 1, .record = 1}) +
                            TagListRecord({.name = "OLD2.ZIP", .area = 1, .record = 2});
    t.Write("node/taglist.ra", old);

    std::string msg;
    int rc = inChild(
        [&](std::string& m) {
          auto tags = elebbs::LoadTagList(node);
          if (!tags || tags->size() != 2) return 2;
          elebbs::TagRecord added = (*tags)[0];
          added.RecordNum = 3;
          tags->push_back(added);
          c.deny(node);
          Status s = elebbs::SaveTagList(node, *tags);
          if (s) return 3;
          m = s.error().Text();
          return 0;
        },
        msg);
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

}  // namespace
