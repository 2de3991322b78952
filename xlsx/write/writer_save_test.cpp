// Saving to disk: the temporary file and rename, failures that leave the old file alone, limits
// checked before anything is written, and progress.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"
#include "xlsx/write/zip_writer.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test works in a folder of its own, named after the process id and the test, so that its
// listing holds just what the test and its saves put there.
class Save : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velmora-writer-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test may end while its folder is still read-only, and then the files in it could not be
    // removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static Workbook small_book(const std::string& text) {
    Workbook book;
    book.add_sheet("s").set_value(1, 1, text);
    return book;
  }
  // Reads the raw bytes, so an old file that is no workbook can be compared. A file that cannot be
  // opened gives an empty string.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Everything in the folder, so a test sees any leftover temporary file.
  std::vector<std::string> listing() const {
    // The names are not sorted, which is enough for tests that expect one name or none.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }
  fs::path dir_;
};

TEST_F(Save, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  const fs::path path = dir_ / "book.xlsx";
  { std::ofstream(path) << "old"; }
  write_workbook(small_book("new"), path);
  EXPECT_EQ(read_workbook(path).sheet(0).value(1, 1), CellValue(std::string("new")));
  EXPECT_EQ(listing(), std::vector<std::string>{"book.xlsx"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A temporary file of mode 0600 that was renamed into place as it is would fail here.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a saved file is not private to its owner";
}

TEST_F(Save, MissingFolderIsAClearError) {
  const fs::path path = dir_ / "no such folder" / "book.xlsx";
  try {
    write_workbook(small_book("x"), path);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("book.xlsx"));
    EXPECT_THAT(e.what(), HasSubstr("does not exist"));
  }
  // The missing folder must not be created on the way to the error either.
  EXPECT_TRUE(listing().empty());
}

TEST_F(Save, ReadOnlyFolderIsAClearErrorAndKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path path = dir_ / "book.xlsx";
  { std::ofstream(path) << "old"; }
  // Reading and entering the folder stay allowed, so the old file can be reached, but no new name
  // can be made in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  try {
    write_workbook(small_book("x"), path);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("no permission"));
  }
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(listing(), std::vector<std::string>{"book.xlsx"});
}

TEST_F(Save, FullDiskIsAClearError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // A save into /dev/full's folder cannot make a temporary file there, so write through the
  // memory path's sink onto /dev/full directly.
  Workbook book = small_book(std::string(3 << 20, 'x'));
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  try {
    // Everything beyond the first megabyte goes through write(2), which /dev/full refuses.
    std::string bytes = write_workbook_to_memory(book);
    FileSink sink(fd, "full.xlsx");
    sink.write(bytes.data(), bytes.size());
    // Bytes the sink still buffers after write() go out here, so the error also appears when the
    // package is too small to have reached the device before.
    sink.flush();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("full.xlsx"));
    EXPECT_THAT(e.what(), HasSubstr("disk is full"));
  }
  ::close(fd);
}

TEST_F(Save, CellsBeyondTheSheetLimitsFailBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    void (*place)(Worksheet&);
  };
  const Case cases[] = {
      {"row",
       [](Worksheet& ws) {
         // The limits are inclusive, so the limit plus one is the first row or column that must
         // fail.
         ws.add_row(Row{kMaxRows + 1, std::nullopt, {Cell{1.0, 1, 0}}});
       }},
      {"column",
       [](Worksheet& ws) {
         ws.add_row(Row{5, std::nullopt, {Cell{1.0, kMaxColumns + 1, 0}}});
       }},
      {"hyperlink",
       [](Worksheet& ws) {
         // The link is appended straight to the sheet's list, with no cell stored at that place.
         ws.hyperlinks().push_back({1, kMaxColumns + 1, "x", ""});
       }},
  };
  const fs::path path = dir_ / "book.xlsx";
  { std::ofstream(path) << "old"; }
  for (const Case& c : cases) {
    // The model refuses some of these itself; either way nothing reaches the disk.
    try {
      // A fresh book for every case keeps the bad entry of one case from causing the error of the
      // next.
      Workbook book = small_book("x");
      c.place(book.sheet(0));
      write_workbook(book, path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      // Whichever side refuses the cell, the message must say what is wrong and name the sheet.
      EXPECT_THAT(e.what(), HasSubstr("beyond")) << c.name;
      EXPECT_THAT(e.what(), HasSubstr("sheet 's'")) << c.name;
    }
    // All cases share one old file, so it is checked after each of them. One entry in the folder
    // means no temporary file stayed beside it.
    EXPECT_EQ(slurp(path), "old") << c.name;
    EXPECT_EQ(listing().size(), 1u) << c.name;
  }
}

TEST_F(Save, BadTableRangeAndEmptyWorkbookAreErrors) {
  Workbook book = small_book("x");
  // The range has a first cell but no last one.
  book.sheet(0).tables().push_back(Table{"t_table1", "A4:", "s_table2"});
  EXPECT_THROW(write_workbook_to_memory(book), Error);
  // A workbook without a sheet cannot be saved.
  EXPECT_THROW(write_workbook_to_memory(Workbook{}), Error);
}

TEST_F(Save, ProgressRisesToOne) {
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  // The sheet is long enough for progress to be reported at least twice.
  for (int r = 1; r <= 100000; ++r) ws.set_value(r, 1, std::int64_t{r});
  std::vector<double> seen;
  write_workbook(book, dir_ / "book.xlsx", [&](double f) { seen.push_back(f); });
  ASSERT_GE(seen.size(), 2u);
  // is_sorted accepts equal neighbours, so a value may be reported twice but must never fall.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(seen.front(), 0.0);
  // The comparison is exact: the last report must be 1.0 itself and not a sum that comes close to
  // it.
  EXPECT_EQ(seen.back(), 1.0);
}

}  // namespace
}  // namespace xlsx
