#include "job/output_path_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace job {
namespace {

namespace fs = std::filesystem;

// The output is judged before anything is read: an input by another name, something that is no
// regular file, and a regular file reached through a link another user planted in a shared folder.
TEST(OutputPathCheck, RefusesInputsOtherFilesAndPlantedLinks) {
  const fs::path dir =
      fs::temp_directory_path() / ("velmora_output_check_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
  const std::string book = (dir / "book.xlsx").string();
  std::ofstream(book) << "book";
  std::ofstream(dir / "old.xlsx") << "old";
  fs::create_symlink(dir / "old.xlsx", dir / "shared" / "mine.xlsx");
  fs::create_symlink(dir / "old.xlsx", dir / "shared" / "planted.xlsx");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::lchown((dir / "shared" / "planted.xlsx").c_str(), 65534, 0), 0);
  }

  EXPECT_EQ(check_output_path((dir / "new.xlsx").string(), {book}), OutputPathProblem::none);
  EXPECT_EQ(check_output_path((dir / "old.xlsx").string(), {book}), OutputPathProblem::none);
  EXPECT_EQ(check_output_path((dir / "." / "book.xlsx").string(), {book}),
            OutputPathProblem::is_input);
  EXPECT_EQ(check_output_path(dir.string(), {book}), OutputPathProblem::not_regular);
  EXPECT_EQ(check_output_path((dir / "shared" / "mine.xlsx").string(), {book}),
            OutputPathProblem::none);
  if (root) {
    EXPECT_EQ(check_output_path((dir / "shared" / "planted.xlsx").string(), {book}),
              OutputPathProblem::not_regular);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace job
