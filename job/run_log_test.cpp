/*
 * Drives the run log through real files and checks what ends up in the current and the old log:
 * the form of a line, escaping, rotation past 1000 lines, and silence when the log cannot be
 * written. The log's state belongs to the process and outlives a single call, so a test that
 * changes the temporary directory midway resets it before the next call. Cases that could block,
 * or that need several writers, run in forked children, and the parent then judges the files they
 * leave.
 */
#include "job/run_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "job/log_folder_test_fixture.h"

namespace {

namespace fs = std::filesystem;

// A last line without a break is still returned, and a missing file gives an empty list just as an
// empty file does, so tests check existence separately where that matters.
std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Replaces whatever the file held. With `last_break` false, a count of 3 gives three lines but two
// breaks.
void write_lines(const fs::path& file, int count, bool last_break = true) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 1; i <= count; ++i) {
    out << "old line " << i;
    if (i < count || last_break) out << '\n';
  }
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `body` in a child process that starts with a fresh run log, as a new run would. False
// when the child has not ended within ten seconds (it is then killed) or did not end normally.
bool runs_to_the_end_in_a_child(const std::function<void()>& body) {
  // The child shares no memory with the parent after the fork, so its reset and its calls leave
  // the parent's log state alone; only the files show what it did.
  const pid_t child = ::fork();
  if (child == 0) {
    job::reset_run_log();
    body();
    // Ends the child without exit handlers or static destructors, and keeps it from returning into
    // the test body as a second test runner.
    std::_Exit(0);
  }
  if (child < 0) return false;
  int status = 0;
  // WNOHANG makes waitpid return at once while the child runs, so this polls 1000 times, 10 ms
  // apart. Once the time is up, the kill is followed by a blocking wait, which reaps the child.
  for (int waited_ms = 0; waited_ms < 10000; waited_ms += 10) {
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

// Each test starts a fresh run log in its own temporary directory.
class RunLogTest : public job::LogFolderTest {
 protected:
  RunLogTest() : LogFolderTest("velmora_run_log_") {}
  // These two names repeat constants private to run_log.cpp and must change together with them.
  fs::path log() const { return dir_ / "velmora.log"; }
  fs::path old_log() const { return dir_ / "velmora_old.log"; }
};

TEST_F(RunLogTest, WritesTimeZeroFilledCallerLineAndMessageUnchanged) {
  // The default location argument is evaluated at the call, so the dlog call has to stay on the
  // line directly below this one.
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
}

TEST_F(RunLogTest, KeepsTheSourceLineGivenByTheCaller) {
  // The report layer forwards its own call sites; the log must use them, not its own.
  const auto here = std::source_location::current();
  // `here` was taken on an earlier line than this call, so the check fails if the log records the
  // place of the dlog call instead.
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
  // 999 + 1 = 1000 lines is still within the limit, so nothing moves and the earlier old log keeps
  // its 3 lines.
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
    // Each case puts a different file in place, so what the process knew of the previous one is
    // dropped first.
    job::reset_run_log();
    fs::remove(old_log());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // dlog looks at it.
    std::ofstream(log(), std::ios::binary) << c.content;
    job::dlog("-, next");
    EXPECT_FALSE(fs::exists(log())) << c.name;
    EXPECT_TRUE(fs::exists(old_log())) << c.name;
  }
}

TEST_F(RunLogTest, LastLineWithoutBreakCounts) {
  // The file has 999 breaks plus an open last line. Counting breaks alone would reach 1000 after
  // the append and not rotate.
  write_lines(log(), 1000, /*last_break=*/false);
  job::dlog("-, next");  // 1001 lines by count, though the file shows the new text on line 1000
  EXPECT_TRUE(fs::exists(old_log()));
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RunLogTest, LineThatCannotBeWrittenIsLostUncounted) {
  fs::create_directory(log());  // the log's name is taken: nothing can be appended
  job::dlog("-, lost");
  EXPECT_FALSE(fs::exists(old_log()));
  fs::remove(log());
  // There is no reset in between: the failed write must neither turn logging off for good nor add
  // to the count.
  job::dlog("-, kept");
  EXPECT_EQ(read_lines(log()).size(), 1u);
}

// A message that is not valid UTF-8 is kept, its stray byte escaped: the log itself stays text
// that the next process can count.
TEST_F(RunLogTest, MessageNotValidTextIsWrittenEscaped) {
  // The byte c3 announces a two-byte character, but "(" cannot continue it, so the byte is escaped
  // alone and the "(" is kept.
  job::dlog("-, \xc3(");
  const auto lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(", -, \\xc3(")) << lines[0];
  // Had the raw byte reached the file, this call would find a log that is not valid text and
  // rotate it.
  job::dlog("-, next");
  EXPECT_EQ(read_lines(log()).size(), 2u);
  EXPECT_FALSE(fs::exists(old_log()));
}

TEST_F(RunLogTest, NoUsableTemporaryDirectoryIsSilent) {
  // Must come before the first dlog call, which looks the directory up and keeps the result.
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  job::dlog("-, nowhere");  // must neither throw nor create anything
  job::dlog("-, still nowhere");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  std::ofstream(dir_ / "a_file") << "x";
  // Without the reset the failed lookup would be remembered and the new TMPDIR never consulted.
  job::reset_run_log();
  setenv("TMPDIR", (dir_ / "a_file").c_str(), 1);
  job::dlog("-, nowhere");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "a_file"));
}

TEST_F(RunLogTest, ControlCharactersAreWrittenEscapedSoOneEventStaysOneLine) {
  struct Case {
    const char* name;
    std::string message;
    std::string written;
  };
  // The NUL is added as a character because a plain literal would end there. A backslash already
  // in a message is not doubled, as the last case shows.
  const Case cases[] = {
      {"line break in a sheet title", "-, 表\n12/01/01 00:00:00, 0001, -, forged, find ok",
       "-, 表\\n12/01/01 00:00:00, 0001, -, forged, find ok"},
      {"carriage return and tab", "-, a\rb\tc", "-, a\\rb\\tc"},
      {"escape, delete and NUL", std::string("-, \x1b[31m\x7f") + '\0' + "z",
       "-, \\x1b[31m\\x7f\\x00z"},
      {"Latin-1 file name: the byte escaped, the line kept", "e, caf\xe9.xlsx, 表",
       "e, caf\\xe9.xlsx, 表"},
      {"a cut character and an overlong form", "-, \xe8\xa1 \xc0\xaf", "-, \\xe8\\xa1 \\xc0\\xaf"},
      {"no control character: unchanged", "-, a, b \\n ⇒ c", "-, a, b \\n ⇒ c"},
  };
  for (const Case& c : cases) {
    fs::remove(log());
    job::dlog(c.message);
    const auto lines = read_lines(log());
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(lines[0].ends_with(", " + c.written)) << c.name << ": " << lines[0];
  }
}

TEST_F(RunLogTest, NameHeldByAnythingButOurOwnRegularFileTurnsLoggingOff) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& log, const fs::path& victim)> plant;  // false: skip
  };
  const Case cases[] = {
      {"symbolic link to a file of ours",
       [](const fs::path& log, const fs::path& victim) {
         fs::create_symlink(victim, log);
         return true;
       }},
      {"symbolic link to a file not there yet",
       [](const fs::path& log, const fs::path& victim) {
         fs::remove(victim);
         fs::create_symlink(victim, log);
         return true;
       }},
      {"named pipe that nobody reads",
       [](const fs::path& log, const fs::path&) { return ::mkfifo(log.c_str(), 0666) == 0; }},
      {"hard link to a file of ours",
       [](const fs::path& log, const fs::path& victim) {
         fs::create_hard_link(victim, log);
         return true;
       }},
      {"another user's file",
       [](const fs::path& log, const fs::path&) {
         std::ofstream(log) << "theirs\n";
         ::chmod(log.c_str(), 0666);
         // Without root this returns false after the file has been created, so the skip branch
         // removes it.
         return ::geteuid() == 0 && ::chown(log.c_str(), 65534, 65534) == 0;
       }},
  };
  const fs::path victim = dir_ / "victim.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(log());
    std::ofstream(victim) << "mine\n";
    if (!c.plant(log(), victim)) {
      fs::remove(log());
      continue;  // needs root
    }
    // symlink_status looks at the link itself, while is_regular_file on the next line follows it
    // and keeps the pipe from being read, which would block.
    const auto kind = fs::symlink_status(log()).type();
    const std::string planted = fs::is_regular_file(log()) ? read_text(log()) : "";
    EXPECT_TRUE(runs_to_the_end_in_a_child([] {
      job::dlog("-, one");
      job::dlog("-, two");
    })) << "logging blocked the run";
    EXPECT_EQ(fs::symlink_status(log()).type(), kind);
    // Also covers the dangling link: a target created through it would exist and not read "mine".
    if (fs::exists(victim)) {
      EXPECT_EQ(read_text(victim), "mine\n");
    }
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(read_text(log()), planted);
    }
    EXPECT_FALSE(fs::exists(old_log()));
    fs::remove(log());
    fs::remove(victim);
  }
}

TEST_F(RunLogTest, OldLogNamePlantedAsALinkIsReplacedNotFollowed) {
  const fs::path victim = dir_ / "victim.txt";
  std::ofstream(victim) << "mine\n";
  fs::create_symlink(victim, old_log());
  // With 1000 lines present, the next call rotates at once onto the planted link.
  write_lines(log(), 1000);
  job::dlog("-, rotates");
  EXPECT_EQ(read_text(victim), "mine\n");
  EXPECT_FALSE(fs::is_symlink(old_log()));
  EXPECT_EQ(read_lines(old_log()).size(), 1001u);
}

// Processes that share the log take turns: every rotation moves exactly 1001 lines, whichever
// process wrote them, so no generation is cut short and no line is lost but by rotation.
TEST_F(RunLogTest, ProcessesSharingTheLogRotateByItsRealLineCount) {
  constexpr int processes = 4;
  constexpr int lines_each = 1500;
  write_lines(log(), 1000);
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char ignored;
      // Read returns 0 only when all write ends are closed, so each child closes its own copy
      // first and then waits here for the parent.
      while (::read(gate[0], &ignored, 1) > 0) {
      }
      job::reset_run_log();
      for (int i = 0; i < lines_each; ++i) job::dlog("-, process " + std::to_string(p));
      std::_Exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // all start at once
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 1000 old lines: rotations after the 1st new line and every 1001st after it.
  const auto old = read_lines(old_log());
  const auto current = read_lines(log());
  EXPECT_EQ(old.size(), 1001u);
  // 4 * 1500 = 6000 new lines; the first completes the 1000 old ones and rotates. The other 5999
  // make five full logs of 1001 and leave 994.
  EXPECT_EQ(current.size(), static_cast<std::size_t>((processes * lines_each - 1) % 1001));
  // Rejects torn or mixed lines and leftover "old line" text. The single digit limits the test to
  // ten processes.
  const std::regex form(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d, \d{4}, -, process \d)");
  for (const auto* lines : {&old, &current}) {
    for (const std::string& line : *lines) {
      ASSERT_TRUE(std::regex_match(line, form)) << line;
    }
  }
}

}  // namespace
