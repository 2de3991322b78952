/*
 * Checks the exact bytes the indicator sends, using a pipe in place of a terminal. Each test lets
 * the line go out of scope before reading, so what the destructor writes is included. The pipe
 * holds the output until then, so no second thread is needed.
 */
#include "app/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace app {
namespace {

// What a ProgressLine writes, read back through a pipe.
class ProgressLineTest : public ::testing::Test {
 protected:
  // The write end stays open while written() reads, so without O_NONBLOCK the read on the drained
  // pipe would wait forever.
  void SetUp() override { ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string written() {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, buf + n);
    return out;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(ProgressLineTest, RedrawsOnEachWholePercentAndErasesOnce) {
  {
    ProgressLine line(true, fds_[1]);
    const job::RunProgress progress = line.callback();
    ASSERT_TRUE(progress);
    // 0.001, 0.424 and 1.5 come to 0, 42 and 100 again, so six calls draw three times. The blanks
    // number 13, the length of "velmora: 100%".
    for (double f : {0.0, 0.001, 0.42, 0.424, 1.0, 1.5}) progress(f);
    line.erase();
    line.erase();
  }  // the destructor has nothing left to erase
  EXPECT_EQ(written(), "\rvelmora:   0%\rvelmora:  42%\rvelmora: 100%\r             \r");
}

TEST_F(ProgressLineTest, ErasedWhenItGoesOutOfScope) {
  {
    ProgressLine line(true, fds_[1]);
    line.update(0.5);
  }
  EXPECT_EQ(written(), "\rvelmora:  50%\r             \r");
}

TEST_F(ProgressLineTest, DisabledWritesNothingAndGivesNoCallback) {
  {
    ProgressLine line(false, fds_[1]);
    EXPECT_FALSE(line.callback());
    line.update(0.5);
    line.erase();
  }
  EXPECT_EQ(written(), "");
}

TEST_F(ProgressLineTest, NothingShownNothingErased) {
  { ProgressLine line(true, fds_[1]); }
  EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace app
