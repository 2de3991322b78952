#include "job/run_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "job/log_folder_test_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void write_lines(const fs::path& file, int count, bool last_break = true) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 1; i <= count; ++i) {
    out << "old line " << i;
    if (i < count || last_break) out << '\n';
  }
}

// Each test starts a fresh run log in its own temporary directory.
class RunLogTest : public job::LogFolderTest {
 protected:
  RunLogTest() : LogFolderTest("velmora_run_log_") {}
  fs::path log() const { return dir_ / "velmora.log"; }
  fs::path old_log() const { return dir_ / "velmora_old.log"; }
};

TEST_F(RunLogTest, WritesTimeZeroFilledCallerLineAndMessageUnchanged) {
  const int line = __LINE__ + 1;
  job::dlog("-, a, b, c, 0.1, out.xlsx");
  const auto lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  char number[8];
  std::snprintf(number, sizeof number, "%04d", line);
  ASSERT_LT(line, 1000) << "the zero fill shows only on a line below 1000";
  const std::regex form(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d, )" + std::string(number) +
                        R"(, -, a, b, c, 0\.1, out\.xlsx)");
  EXPECT_TRUE(std::regex_match(lines[0], form)) << lines[0];
  EXPECT_EQ(job::run_log_state().lfname1, log());
  EXPECT_EQ(job::run_log_state().lfname2, old_log());
}

TEST_F(RunLogTest, KeepsTheSourceLineGivenByTheCaller) {
  // The report layer forwards its own call sites; the log must use them, not its own.
  const auto here = std::source_location::current();
  job::dlog("-, start(A)", here);
  const auto lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  char number[24];
  std::snprintf(number, sizeof number, ", %04u, ", static_cast<unsigned>(here.line()));
  EXPECT_NE(lines[0].find(number), std::string::npos) << lines[0];
}

TEST_F(RunLogTest, LogHolding999LinesRotatesAfterTheSecondNewLine) {
  write_lines(log(), 999);
  write_lines(old_log(), 3);  // an earlier generation, replaced by the rotation
  job::dlog("-, first");
  EXPECT_EQ(read_lines(log()).size(), 1000u);
  EXPECT_EQ(read_lines(old_log()).size(), 3u);
  job::dlog("-, second");
  EXPECT_FALSE(fs::exists(log()));
  const auto old = read_lines(old_log());
  ASSERT_EQ(old.size(), 1001u);
  EXPECT_NE(old.back().find("-, second"), std::string::npos);
  job::dlog("-, third");
  ASSERT_EQ(read_lines(log()).size(), 1u);
  EXPECT_EQ(job::run_log_state().llines, 1);
}

TEST_F(RunLogTest, EmptyStartRotatesRightAfterLine1001) {
  for (int i = 0; i < 1000; ++i) job::dlog("-, line");
  EXPECT_FALSE(fs::exists(old_log()));
  job::dlog("-, line");
  EXPECT_EQ(read_lines(old_log()).size(), 1001u);
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RunLogTest, LogThatCannotBeCountedRotatesAfterTheFirstLine) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"more than the limit", std::string(1001, '\n')},
      {"not valid text", "ok\n\xff\xfe broken\n"},
  };
  for (const auto& c : cases) {
    job::reset_run_log();
    fs::remove(old_log());
    std::ofstream(log(), std::ios::binary) << c.content;
    job::dlog("-, next");
    EXPECT_FALSE(fs::exists(log())) << c.name;
    EXPECT_TRUE(fs::exists(old_log())) << c.name;
    EXPECT_EQ(job::run_log_state().llines, 0) << c.name;
  }
}

TEST_F(RunLogTest, LastLineWithoutBreakCounts) {
  write_lines(log(), 1000, /*last_break=*/false);
  job::dlog("-, next");  // 1001 lines by count, though the file shows the new text on line 1000
  EXPECT_TRUE(fs::exists(old_log()));
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RunLogTest, LineThatCannotBeWrittenIsLostUncounted) {
  fs::create_directory(log());  // the log's name is taken: nothing can be appended
  job::dlog("-, lost");
  EXPECT_EQ(job::run_log_state().llines, 0);
  EXPECT_FALSE(fs::exists(old_log()));
  fs::remove(log());
  job::dlog("-, kept");
  EXPECT_EQ(read_lines(log()).size(), 1u);
  EXPECT_EQ(job::run_log_state().llines, 1);
}

TEST_F(RunLogTest, MessageNotValidTextIsLost) {
  job::dlog("-, \xc3(");
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RunLogTest, NoUsableTemporaryDirectoryIsSilent) {
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  job::dlog("-, nowhere");  // must neither throw nor create anything
  job::dlog("-, still nowhere");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  std::ofstream(dir_ / "a_file") << "x";
  job::reset_run_log();
  setenv("TMPDIR", (dir_ / "a_file").c_str(), 1);
  job::dlog("-, nowhere");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "a_file"));
}

}  // namespace
