#include "app/process_descendants.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

TEST(ProcessDescendantsTest, ChildrenAndTheirChildrenInAnyOrderAndNothingElse) {
  // 100 is the root; 104 is listed before its parent 102; 103 and 105 are another tree.
  const std::vector<pid_t> pids = {104, 101, 103, 102, 105, 1, 100};
  const std::vector<pid_t> parents = {102, 100, 1, 101, 103, 0, 1};
  bool descendant[7] = {};
  EXPECT_EQ(MarkDescendants(pids, parents, 100, descendant), 3);
  const bool expected[7] = {true, true, false, true, false, false, false};
  for (std::size_t i = 0; i < pids.size(); ++i) EXPECT_EQ(descendant[i], expected[i]) << pids[i];
}

// A child that ignores the signal and waits for its own child, which does not: the grandchild
// must get the signal too, and the child exits with the signal that ended it.
TEST(ProcessDescendantsTest, TheSignalReachesEveryDescendant) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGTERM, SIG_IGN);
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      signal(SIGTERM, SIG_DFL);
      for (;;) pause();
    }
    (void)!write(ready[1], "r", 1);
    int status = 0;
    waitpid(grandchild, &status, 0);
    _exit(WIFSIGNALED(status) ? WTERMSIG(status) : 100);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(SignalDescendants(SIGTERM), 2);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
}

}  // namespace
}  // namespace velmorandet
