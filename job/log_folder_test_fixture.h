#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "job/run_log.h"

namespace job {

// A test with its own temporary directory (TMPDIR points at it, so the run log lands there) and
// a run log that starts over as in a new process. The folder is named by the process and the
// test, so parallel test processes never share one.
class LogFolderTest : public ::testing::Test {
 protected:
  explicit LogFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (prefix_ + std::to_string(getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) saved_tmpdir_ = old;
    setenv("TMPDIR", dir_.c_str(), 1);
    reset_run_log();
  }

  void TearDown() override {
    if (saved_tmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
    }
    reset_run_log();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
  std::string saved_tmpdir_;
};

}  // namespace job
