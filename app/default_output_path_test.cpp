#include "app/default_output_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(DefaultOutputPath, DirectoryStampAndThreshold) {
  struct Case {
    const char* path;
    double threshold;
    const char* expected;
  };
  const std::tm when = at(2025, 11, 30, 14, 5, 9);
  const Case cases[] = {
      {"data/book.xlsx", 0.1, "data/251130140509_velmora_t0.10_result.xlsx"},
      {"book.xlsx", 0.1, "./251130140509_velmora_t0.10_result.xlsx"},
      {"/book.xlsx", 0.1, "//251130140509_velmora_t0.10_result.xlsx"},
      {"a/b//book.xlsx", 0.1, "a/b/251130140509_velmora_t0.10_result.xlsx"},
      {"./book.xlsx", 0.1, "./251130140509_velmora_t0.10_result.xlsx"},
      {"//book.xlsx", 0.1, "///251130140509_velmora_t0.10_result.xlsx"},
      {"dir/", 0.1, "dir/251130140509_velmora_t0.10_result.xlsx"},
      {"data\\book.xlsx", 0.1, "./251130140509_velmora_t0.10_result.xlsx"},
      // Two decimals from the stored binary value, exact ties to the even digit.
      {"book.xlsx", 1.0, "./251130140509_velmora_t1.00_result.xlsx"},
      {"book.xlsx", 0.125, "./251130140509_velmora_t0.12_result.xlsx"},
      {"book.xlsx", 0.135, "./251130140509_velmora_t0.14_result.xlsx"},
      {"book.xlsx", 0.375, "./251130140509_velmora_t0.38_result.xlsx"},
      {"book.xlsx", -0.5, "./251130140509_velmora_t-0.50_result.xlsx"},
      {"book.xlsx", 2.0, "./251130140509_velmora_t2.00_result.xlsx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::default_output_path(c.path, when, c.threshold), c.expected)
        << c.path << " " << c.threshold;
  }
}

TEST(DefaultOutputPath, StampIsTwelveDigitsOnThe24HourClock) {
  EXPECT_EQ(app::default_output_path("x.xlsx", at(2009, 1, 2, 23, 0, 7), 0.1),
            "./090102230007_velmora_t0.10_result.xlsx");
}

}  // namespace

// Two runs in one second into one folder: the second report takes the next free number instead of
// replacing the first. Whatever holds a name counts: a file, a folder, a dangling link.
TEST(DefaultOutputPath, NeverReplacesAnExistingName) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "velmora_unused_path";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string base = (dir / "251130140509_velmora_t0.10_result.xlsx").string();
  const std::string second = (dir / "251130140509_velmora_t0.10_result (2).xlsx").string();
  const std::string third = (dir / "251130140509_velmora_t0.10_result (3).xlsx").string();
  const std::string fourth = (dir / "251130140509_velmora_t0.10_result (4).xlsx").string();

  EXPECT_EQ(app::unused_path(base), base);
  std::ofstream(base) << "first report";
  EXPECT_EQ(app::unused_path(base), second);
  fs::create_directory(second);
  fs::create_symlink(dir / "gone.xlsx", third);  // a link to nothing still holds its name
  EXPECT_EQ(app::unused_path(base), fourth);
  fs::remove_all(dir);
}

TEST(DefaultOutputPath, NumberGoesBeforeTheFileNamesExtension) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"./a.xlsx", "./a (2).xlsx"},
      {"dir.d/report", "dir.d/report (2)"},  // a dot in a folder is no extension
      {"./.hidden", "./.hidden (2)"},        // nor is a leading dot
      {"a.b.xlsx", "a.b (2).xlsx"},
  };
  for (const Case& c : cases) {
    const auto taken = [&](const std::string& name) { return name == c.path; };
    EXPECT_EQ(app::unused_path(c.path, taken), c.expected) << c.path;
  }
}
