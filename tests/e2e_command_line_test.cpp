// The velmora program on the command line: exit statuses, what it prints, the report it writes
// and the run log it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"

namespace {

namespace fs = std::filesystem;

std::string escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The default report name in the current directory for the default threshold, as a pattern.
const std::string kDefaultOut = R"(\./\d{12}_velmora_t0\.10_result\.xlsx)";

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> reports_in(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() == ".xlsx" && entry.path().filename() != "book.xlsx" &&
        entry.path().filename() != "wide.xlsx") {
      found.push_back(entry.path());
    }
  }
  return found;
}

void expect_log(const fs::path& dir, const std::vector<std::string>& patterns) {
  const auto messages = e2e::log_messages(dir);
  ASSERT_EQ(messages.size(), patterns.size()) << "log lines";
  for (std::size_t k = 0; k < patterns.size(); ++k) {
    EXPECT_TRUE(std::regex_match(messages[k], std::regex(patterns[k])))
        << "log line " << k + 1 << ": " << messages[k];
  }
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("cli");
    e2e::save(e2e::steps_workbook(), dir_ / "book.xlsx");
    std::ofstream(dir_ / "notes.txt") << "not a workbook\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult run(const std::vector<std::string>& args) {
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  fs::path dir_;
};

TEST_F(CommandLine, RunsAndLogEachOutcome) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::vector<std::string> log;  // patterns, start line excluded
    bool writes_report;
  };
  const Case cases[] = {
      {"saved, -o as typed",
       {"book.xlsx", "L", "R", "-o", "./out.xlsx"},
       0,
       "",
       {R"(-, book\.xlsx, L, R, 0\.1, \./out\.xlsx)", "-, L, find ok", "-, R, find ok",
        R"(-, start\(L\))", R"(-, \./out\.xlsx に保存しました)"},
       true},
      {"missing input file",
       {"missing.xlsx", "L", "R"},
       1,
       "e: 指定されたファイルを開けませんでした\nmissing.xlsx: cannot open: No such file or "
       "directory\n",
       {"-, missing\\.xlsx, L, R, 0\\.1, " + kDefaultOut,
        R"(e, 指定されたファイル（missing\.xlsx）が開けませんでした)",
        R"(e, missing\.xlsx: cannot open: No such file or directory)"},
       false},
      {"input that is not a workbook",
       {"notes.txt", "L", "R"},
       1,
       "e: 指定されたファイルを開けませんでした\nnotes.txt: not a zip package (an .xlsx file is "
       "one)\n",
       {"-, notes\\.txt, L, R, 0\\.1, " + kDefaultOut,
        R"(e, 指定されたファイル（notes\.txt）が開けませんでした)",
        R"(e, notes\.txt: not a zip package \(an \.xlsx file is one\))"},
       false},
      {"left title differs in case",
       {"book.xlsx", "l", "R"},
       1,
       "e: 指定されたシートが存在しませんでした\nno sheet \"l\" in book.xlsx (its sheets: \"L\", "
       "\"R\")\n",
       {"-, book\\.xlsx, l, R, 0\\.1, " + kDefaultOut, "-, R, find ok",
        "e: 指定されたシートが存在しませんでした",
        R"(e, no sheet "l" in book\.xlsx \(its sheets: "L", "R"\))"},
       false},
      {"report folder missing",
       {"book.xlsx", "L", "R", "-o", "no/such/out.xlsx"},
       1,
       // The folder is checked before the comparison starts.
       "e: 指定されたファイルに保存できませんでした\nthe folder no/such does not exist\n",
       {R"(-, book\.xlsx, L, R, 0\.1, no/such/out\.xlsx)",
        R"(e, 指定されたファイル（no/such/out\.xlsx）に保存できませんでした)",
        "e, the folder no/such does not exist"},
       false},
      {"unparsable target columns",
       {"book.xlsx", "L", "R", "-d", "?!", "-o", "t.xlsx"},
       0,
       "velmora: warning: target columns \"?!\" not understood (不正な列指定: ?!); the rows are "
       "aligned on every column\n",
       {R"(-, book\.xlsx, L, R, 0\.1, t\.xlsx)", R"(e, invalid target columns string, \?!)",
        "-, L, find ok", "-, R, find ok", R"(-, start\(L\))", R"(-, t\.xlsx に保存しました)"},
       true},
      {"same sheet twice",
       {"book.xlsx", "L", "L", "-t", "0.35", "-o", "same.xlsx"},
       0,
       "",
       {R"(-, book\.xlsx, L, L, 0\.35, same\.xlsx)", "-, L, find ok", "-, L, find ok",
        R"(-, start\(L\))", R"(-, same\.xlsx に保存しました)"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "velmora.log");
    for (const auto& old : reports_in(dir_)) fs::remove(old);
    const auto result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> log{"-, --- start"};
    log.insert(log.end(), c.log.begin(), c.log.end());
    expect_log(dir_, log);
    EXPECT_EQ(reports_in(dir_).size(), c.writes_report ? 1u : 0u);
  }
}

// An output path naming the input, a device or a pipe is refused before anything is read or
// written; a link is written through; a new report gets the permissions the umask allows.
TEST_F(CommandLine, OutputPaths) {
  constexpr const char* same = "e: 出力先が入力ファイルと同じです\n";
  constexpr const char* special = "e: 出力先が通常のファイルではありません\n";
  struct Case {
    const char* name;
    std::string out;                                   // -o, relative to the working folder
    std::function<bool(const fs::path& dir)> prepare;  // false: cannot be made here
    int status;
    std::string err;
    std::string log_error;        // the error line's pattern; empty for a saved report
    fs::file_type kept;           // what the output path is afterwards
    std::string report_at;        // where the report lands, when saved
    std::optional<mode_t> umask;  // for the run; the test's own otherwise
    mode_t mode;                  // of the new report, when a umask is given
  };
  auto nothing = [](const fs::path&) { return true; };
  const Case cases[] = {
      {"the input through ./", "./book.xlsx", nothing, 1, same,
       R"(e, 出力先（\./book\.xlsx）が入力ファイルと同じです)", fs::file_type::regular, "",
       std::nullopt, 0},
      {"the input through ..", "sub/../book.xlsx",
       [](const fs::path& d) { return fs::create_directory(d / "sub"); }, 1, same,
       R"(e, 出力先（sub/\.\./book\.xlsx）が入力ファイルと同じです)", fs::file_type::regular, "",
       std::nullopt, 0},
      {"the input through a symbolic link", "link.xlsx",
       [](const fs::path& d) {
         fs::create_symlink("book.xlsx", d / "link.xlsx");
         return true;
       },
       1, same, R"(e, 出力先（link\.xlsx）が入力ファイルと同じです)", fs::file_type::symlink, "",
       std::nullopt, 0},
      {"the input through a hard link", "hard.xlsx",
       [](const fs::path& d) {
         fs::create_hard_link(d / "book.xlsx", d / "hard.xlsx");
         return true;
       },
       1, same, R"(e, 出力先（hard\.xlsx）が入力ファイルと同じです)", fs::file_type::regular, "",
       std::nullopt, 0},
      {"a character device", "null",
       [](const fs::path& d) {
         // A copy of the null device in the test's folder; /dev/null itself is never put at risk.
         return ::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
       },
       1, special, R"(e, 出力先（null）が通常のファイルではありません)", fs::file_type::character,
       "", std::nullopt, 0},
      {"a named pipe", "pipe.xlsx",
       [](const fs::path& d) { return ::mkfifo((d / "pipe.xlsx").c_str(), 0644) == 0; }, 1, special,
       R"(e, 出力先（pipe\.xlsx）が通常のファイルではありません)", fs::file_type::fifo, "",
       std::nullopt, 0},
      {"a folder", "folder.xlsx",
       [](const fs::path& d) { return fs::create_directory(d / "folder.xlsx"); }, 1, special,
       R"(e, 出力先（folder\.xlsx）が通常のファイルではありません)", fs::file_type::directory, "",
       std::nullopt, 0},
      {"a symbolic link to a report elsewhere", "latest.xlsx",
       [](const fs::path& d) {
         fs::create_directory(d / "archive");
         std::ofstream(d / "archive" / "r1.xlsx") << "old report";
         fs::create_symlink("archive/r1.xlsx", d / "latest.xlsx");
         return true;
       },
       0, "", "", fs::file_type::symlink, "archive/r1.xlsx", std::nullopt, 0},
      {"a new report under umask 077", "private.xlsx", nothing, 0, "", "", fs::file_type::regular,
       "private.xlsx", 077, 0600},
      {"a new report under umask 022", "shared.xlsx", nothing, 0, "", "", fs::file_type::regular,
       "shared.xlsx", 022, 0644},
  };
  const std::string input = bytes_of(dir_ / "book.xlsx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "velmora.log");
    if (!c.prepare(dir_)) continue;  // making a device needs privileges the test may lack
    const mode_t saved_umask = ::umask(0);
    ::umask(c.umask.value_or(saved_umask));
    const auto result = run({"book.xlsx", "L", "R", "-o", c.out});
    ::umask(saved_umask);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(bytes_of(dir_ / "book.xlsx"), input) << "the input changed";
    EXPECT_EQ(fs::symlink_status(dir_ / c.out).type(), c.kept);
    if (c.log_error.empty()) {
      const auto messages = e2e::log_messages(dir_);
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.back(), "-, " + c.out + " に保存しました");
      ASSERT_TRUE(fs::is_regular_file(dir_ / c.report_at));
      EXPECT_TRUE(bytes_of(dir_ / c.report_at).starts_with("PK"));
      if (c.umask) {
        struct stat st {};
        ASSERT_EQ(::stat((dir_ / c.report_at).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
      }
    } else {
      expect_log(dir_,
                 {"-, --- start", "-, book\\.xlsx, L, R, 0\\.1, " + escaped(c.out), c.log_error});
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
  }
}

// With two books, neither may be the output.
TEST_F(CommandLine, OutputNamingTheRightBookIsRefused) {
  fs::copy_file(dir_ / "book.xlsx", dir_ / "right.xlsx");
  const std::string right = bytes_of(dir_ / "right.xlsx");
  const auto result =
      run({"book.xlsx", "L", "R", "--right-book", "right.xlsx", "-o", "./right.xlsx"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "e: 出力先が入力ファイルと同じです\n");
  EXPECT_EQ(bytes_of(dir_ / "right.xlsx"), right);
  const auto messages = e2e::log_messages(dir_);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "e, 出力先（./right.xlsx）が入力ファイルと同じです");
}

TEST_F(CommandLine, DefaultReportName) {
  fs::create_directories(dir_ / "in");
  fs::copy_file(dir_ / "book.xlsx", dir_ / "in" / "book.xlsx");
  struct Case {
    std::vector<std::string> args;
    std::string logged_threshold;
    std::string out;  // pattern, relative to the working directory
  };
  const Case cases[] = {
      {{"in/book.xlsx", "L", "R"}, "0.1", R"(in/\d{12}_velmora_t0\.10_result\.xlsx)"},
      {{"book.xlsx", "L", "R", "-t", "1"}, "1.0", R"(\./\d{12}_velmora_t1\.00_result\.xlsx)"},
      {{"book.xlsx", "L", "R", "-t", "0.125"}, "0.125", R"(\./\d{12}_velmora_t0\.12_result\.xlsx)"},
      {{"book.xlsx", "L", "R", "--threshold=-0.5"},
       "-0.5",
       R"(\./\d{12}_velmora_t-0\.50_result\.xlsx)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    fs::remove(dir_ / "velmora.log");
    for (const auto& old : reports_in(dir_)) fs::remove(old);
    const auto result = run(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto messages = e2e::log_messages(dir_);
    ASSERT_GE(messages.size(), 2u);
    std::smatch m;
    const std::regex argline("-, " + escaped(c.args[0]) + ", L, R, " + escaped(c.logged_threshold) +
                             ", (" + c.out + ")");
    ASSERT_TRUE(std::regex_match(messages[1], m, argline)) << messages[1];
    EXPECT_TRUE(fs::exists(dir_ / m[1].str())) << m[1];
    EXPECT_EQ(reports_in(dir_).size(), 1u);
  }
}

// "--name=" is the empty value, as GNU getopt and the usual parsers read it (scripts write
// --diffcols="$COLS"); it neither fails nor takes the next argument.
TEST_F(CommandLine, EmptyOptionValuesAreEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // pattern of the report path in the argument line
  };
  const Case cases[] = {
      {"--diffcols= before another option",
       {"book.xlsx", "L", "R", "--diffcols=", "-o", "a.xlsx"},
       R"(a\.xlsx)"},
      {"--diffcols= last", {"book.xlsx", "L", "R", "-o", "b.xlsx", "--diffcols="}, R"(b\.xlsx)"},
      {"--output= gives the default name",
       {"book.xlsx", "L", "R", "--output=", "--diffcols=A"},
       R"(\./\d{12}_velmora_t0\.10_result\.xlsx)"},
      {"an empty argument after -d",
       {"book.xlsx", "L", "R", "-d", "", "-o", "c.xlsx"},
       R"(c\.xlsx)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "velmora.log");
    for (const auto& old : reports_in(dir_)) fs::remove(old);
    const auto result = run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    // No "invalid target columns" line: the target columns took no other argument.
    expect_log(dir_, {"-, --- start", R"(-, book\.xlsx, L, R, 0\.1, )" + c.out, "-, L, find ok",
                      "-, R, find ok", R"(-, start\(L\))", "-, " + c.out + " に保存しました"});
    EXPECT_EQ(reports_in(dir_).size(), 1u);
  }
}

TEST_F(CommandLine, ParseErrorsAndHelpEndBeforeAnythingIsLogged) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const Case cases[] = {
      {{"book.xlsx", "L"}, false},
      {{"book.xlsx", "L", "R", "-t", "0,5"}, false},
      {{"book.xlsx", "L", "R", "-t", ""}, false},  // not 0
      {{"book.xlsx", "L", "R", "--threshold="}, false},
      {{"book.xlsx", "L", "R", "-t", "nan"}, false},
      {{"book.xlsx", "L", "R", "--nope"}, false},
      {{"book.xlsx", "L", "R", "-o"}, false},
      {{"--help"}, true},
      {{"-h"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto result = run(c.args);
    if (c.help) {
      EXPECT_EQ(result.status, 0);
      for (const char* text :
           {"velmora <path> <sheet name(1st)> <sheet name(2nd)>",
            "Required string argument of file path", "Required string argument of sheet name(1st)",
            "Required string argument of sheet name(2nd)",
            "Thresholdis float value as an optional argument", "Output file path",
            "Compare farget columns string", "-t,--threshold", "-o,--output", "-d,--diffcols"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
      }
    } else {
      EXPECT_EQ(result.status, 2);  // the usual status of a usage error
      EXPECT_FALSE(result.err.empty());
    }
    EXPECT_FALSE(fs::exists(dir_ / "velmora.log"));
    EXPECT_TRUE(reports_in(dir_).empty());
  }
}

TEST_F(CommandLine, FailureTheRunDoesNotCatchEndsWithOneLineAndNoFile) {
  // Column 5500 puts the report's merged block past column XFD; a column styled down to the last
  // row leaves no room for the detail sheet's heading rows. Both fail before any detail row is
  // built, naming the workbook, the sheets and the limit.
  struct Case {
    const char* file;
    xlsx::Workbook (*make)();
    const char* left;
    std::string message;  // pattern of the one line after "velmora: "
  };
  const Case cases[] = {
      {"wide.xlsx", e2e::wide_workbook, "W",
       R"(wide\.xlsx: sheets 'W' and 'N': 5500 columns .* beyond the 16384 \(XFD\) a sheet holds; at most 5455 columns can be compared)"},
      {"long.xlsx", e2e::long_workbook, "S",
       R"(long\.xlsx: sheets 'S' and 'N': .* 1048580 rows or more .* beyond the 1048576 a sheet holds; at most 1048572 rows can be compared)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove(dir_ / "velmora.log");
    e2e::save(c.make(), dir_ / c.file);
    const std::string left = c.left;
    const auto result = run({c.file, left, "N", "-o", "report.xlsx"});
    fs::remove(dir_ / c.file);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(std::regex_match(result.err, std::regex("velmora: " + c.message + "\n")))
        << result.err;
    EXPECT_TRUE(reports_in(dir_).empty());
    expect_log(dir_,
               {"-, --- start", "-, " + escaped(c.file) + ", " + left + ", N, 0\\.1, report\\.xlsx",
                "-, " + left + ", find ok", "-, N, find ok", R"(-, start\()" + left + R"(\))"});
  }
}

// Every failure keeps its reason: a save the file system refuses says so on standard error's
// second line and in the log line after the error line; a failure that is not the save's own is
// the run's failure, on one line after "velmora: ", with no save error logged. No report and no
// temporary file is left.
TEST_F(CommandLine, FailuresKeepTheirReason) {
  struct Case {
    const char* name;
    const char* fault;                                 // VELMORA_FAULT for the faulty program
    std::function<bool(const fs::path& dir)> prepare;  // false: cannot be brought about here
    std::vector<std::string> options;
    int status;
    std::string err;
    std::vector<std::string> log_tail;  // patterns of the lines after "-, start(L)"
    // The output folder is checked before anything is read: the log ends after the argument line.
    bool before_reading = false;
  };
  auto nothing = [](const fs::path&) { return true; };
  const std::string save_error = "e: 指定されたファイルに保存できませんでした\n";
  const Case cases[] = {
      {"folder missing",
       "",
       nothing,
       {"-o", "gone/out.xlsx"},
       1,
       save_error + "the folder gone does not exist\n",
       {R"(e, 指定されたファイル（gone/out\.xlsx）に保存できませんでした)",
        R"(e, the folder gone does not exist)"},
       true},
      {"no permission to write in the folder",
       "",
       [](const fs::path& d) {
         fs::create_directory(d / "locked");
         fs::permissions(d / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return ::geteuid() != 0;  // permissions do not bind root
       },
       {"-o", "locked/out.xlsx", "--exit-code"},
       2,
       save_error + "cannot write in the folder locked: Permission denied\n",
       {R"(e, 指定されたファイル（locked/out\.xlsx）に保存できませんでした)",
        R"(e, cannot write in the folder locked: Permission denied)"},
       true},
      {"disk full",
       "disk_full",
       nothing,
       {"-o", "out.xlsx"},
       1,
       save_error + "out.xlsx: cannot write: the disk is full\n",
       {R"(e, 指定されたファイル（out\.xlsx）に保存できませんでした)",
        R"(e, out\.xlsx: cannot write: the disk is full)"}},
      {"out of memory while the detail rows are made",
       "rows",
       nothing,
       {"-o", "out.xlsx"},
       1,
       "velmora: std::bad_alloc\n",
       {}},
      {"the same with --exit-code",
       "rows",
       nothing,
       {"-o", "out.xlsx", "--exit-code"},
       2,
       "velmora: std::bad_alloc\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "velmora.log");
    if (!c.prepare(dir_)) continue;
    std::vector<std::string> args{"book.xlsx", "L", "R"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ::setenv("VELMORA_FAULT", c.fault, 1);
    const auto result = e2e::run_program(VELMORA_FAULTY_PROGRAM, args, dir_, dir_);
    ::unsetenv("VELMORA_FAULT");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> log{"-, --- start",
                                 R"(-, book\.xlsx, L, R, 0\.1, )" + escaped(c.options[1])};
    if (!c.before_reading) {
      log.insert(log.end(), {"-, L, find ok", "-, R, find ok", R"(-, start\(L\))"});
    }
    log.insert(log.end(), c.log_tail.begin(), c.log_tail.end());
    expect_log(dir_, log);
    EXPECT_TRUE(reports_in(dir_).empty());
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
  }
  fs::permissions(dir_ / "locked", fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace

namespace {

// Two runs in one second into one folder: the default name of the second is taken, and its report
// goes beside the first instead of over it. The names of the next seconds are taken beforehand
// (as a file, and as a dangling symbolic link), so whichever second the run names its report by,
// its name is taken.
TEST_F(CommandLine, DefaultNameNeverReplacesAReport) {
  const std::time_t now = std::time(nullptr);
  std::vector<fs::path> taken;
  for (int s = 0; s < 30; ++s) {
    const std::time_t at = now + s;
    std::tm local{};
    localtime_r(&at, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &local);
    const fs::path name = dir_ / (std::string(stamp) + "_velmora_t0.10_result.xlsx");
    if (s % 2 == 0) {
      std::ofstream(name) << "an earlier report";
    } else {
      fs::create_symlink(dir_ / "gone.xlsx", name);
    }
    taken.push_back(name);
  }
  const auto result = run({"book.xlsx", "L", "R"});
  ASSERT_EQ(result.status, 0) << result.err;
  for (std::size_t s = 0; s < taken.size(); ++s) {
    if (s % 2 == 0) {
      EXPECT_EQ(bytes_of(taken[s]), "an earlier report");
    } else {
      EXPECT_TRUE(fs::is_symlink(taken[s]));
      EXPECT_FALSE(fs::exists(dir_ / "gone.xlsx"));  // the link's target was not written
    }
  }
  const auto messages = e2e::log_messages(dir_);
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(std::regex_match(
      messages.back(),
      std::regex(R"(-, \./\d{12}_velmora_t0\.10_result \(2\)\.xlsx に保存しました)")))
      << messages.back();
}

}  // namespace
