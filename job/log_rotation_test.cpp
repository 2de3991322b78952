// Rotation that nothing planted in the shared temporary folder can stop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job/log_folder_test_fixture.h"
#include "job/run_log.h"

namespace job {
namespace {

namespace fs = std::filesystem;

long line_count(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  long n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

class LogRotationTest : public LogFolderTest {
 protected:
  LogRotationTest() : LogFolderTest("velmora_rotation_") {}
  fs::path log() const { return dir_ / "velmora.log"; }
  fs::path old_log() const { return dir_ / "velmora_old.log"; }
};

// Another user's file at the old log's name in a sticky shared folder: each generation goes to
// the user's own old name instead, whole, and the planted file stays as it was. The lines are
// written by a child process that runs as a third user, as the kernel refuses to replace another
// user's file there for anyone but root.
TEST_F(LogRotationTest, AnotherUsersOldLogDoesNotStopRotation) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
  constexpr uid_t planter = 65534;
  constexpr uid_t user = 65533;
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  std::ofstream(old_log()) << "planted\n";
  ASSERT_EQ(::chown(old_log().c_str(), planter, planter), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(user) != 0 || ::setuid(user) != 0) std::_Exit(3);
    reset_run_log();
    for (int i = 0; i < 2500; ++i) dlog("-, line " + std::to_string(i));
    std::_Exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path own = dir_ / ("velmora_old." + std::to_string(user) + ".log");
  EXPECT_EQ(line_count(own), 1001);
  EXPECT_EQ(line_count(log()), 2500 - 2 * 1001);
  EXPECT_EQ(line_count(old_log()), 1);  // "planted", untouched
}

// A log far beyond a generation's size is rotated at the next line without being read through.
TEST_F(LogRotationTest, AnOversizedLogIsRotatedAtTheNextLine) {
  {
    std::ofstream out(log(), std::ios::binary);
    const std::string line(200, 'x');
    for (int i = 0; i < 60000; ++i) out << line << '\n';  // 12 MB, ~60 generations
  }
  dlog("-, next");
  EXPECT_EQ(line_count(old_log()), 60001);
  EXPECT_FALSE(fs::exists(log()));
  dlog("-, after");
  EXPECT_EQ(line_count(log()), 1);
}

}  // namespace
}  // namespace job
