// Key allocation under several processes that are killed at random moments:
// no two rows ever get one key and the data file stays whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "datastore/LSQLTable.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

// Allocates keys and inserts rows until it is killed; says so on the pipe
// once the first row is in.
[[noreturn]] void Worker(const std::string& path, int id, int readyFd) {
  LDataStore store(kNoOpen);
  if (!store.Open(path.c_str(), false)) _exit(1);
  LSQLTable table(&store, "K");
  for (bool first = true;; first = false) {
    LTransaction record;
    table.NewRecord(record);
    record.SetInt("Worker", id);
    record.Save();
    if (first && write(readyFd, "r", 1) != 1) _exit(1);
  }
}

TEST(KeyAllocation, KilledProcessesNeverShareAKey) {
  const std::string path = pwtest::MakeTempDir("k") + "/k.db";
  // No UNIQUE constraint: a key handed out twice would show as two rows.
  Sql(path, "CREATE TABLE K (ID INTEGER, Worker INTEGER)");
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::vector<pid_t> workers;
    for (int id = 0; id < 3; ++id) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) Worker(path, id, ready[1]);
      workers.push_back(pid);
    }
    // Once allocation is going on, kill them all at a random moment.
    pollfd wait{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 30000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
    for (pid_t pid : workers) kill(pid, SIGKILL);
    for (pid_t pid : workers) waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
  }
  EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
  EXPECT_NE(Sql(path, "SELECT count(*) FROM K"), "0");
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM (SELECT ID FROM K GROUP BY ID HAVING count(*) > 1)"), "0");
  // The next key is past every key handed out.
  EXPECT_EQ(Sql(path, "SELECT (SELECT CAST(NextKey AS INTEGER) FROM RecordKeys) > MAX(ID) FROM K"), "1");
}

}  // namespace
