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

// Two spellings of one file clash, also before the file exists.
TEST(OutputPathCheck, NamesOfOneFileInAnySpelling) {
  const fs::path dir =
      fs::temp_directory_path() / ("velmora_same_file_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "there.xlsx") << "x";
  fs::create_symlink(dir / "there.xlsx", dir / "link.xlsx");
  const std::string d = dir.string();
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {d + "/there.xlsx", d + "/./there.xlsx", true},
      {d + "/there.xlsx", d + "/link.xlsx", true},
      {d + "/r.xlsx", d + "/./r.xlsx", true},  // neither exists yet
      {d + "/r.xlsx", d + "/sub/../r.xlsx", true},
      {d + "/r.xlsx", d + "/s.xlsx", false},
      {d + "/r.xlsx", d + "/sub/r.xlsx", false},
      {d + "/there.xlsx", d + "/sub/there.xlsx", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(names_same_file(c.a, c.b), c.same) << c.a << " " << c.b;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace job
