/*
 * Runs a program in a child process with its output sent to files, then returns its exit status,
 * output and peak memory; the other helpers read its run log, quote shell arguments and make
 * scratch folders. The tmpdir has to exist before run_program, because the child creates its
 * output files there. Those files have fixed names, so runs that overlap need separate folders.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace e2e {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string shell_quoted(const std::string& arg) {
  std::string out = "'";
  // A quote inside closes the string, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ProgramResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const std::filesystem::path& tmpdir) {
  const std::filesystem::path out_file = tmpdir / "program.stdout";
  const std::filesystem::path err_file = tmpdir / "program.stderr";
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers lead into argv_text, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers copied from the test process; 127 marks a
    // failure before the program took over.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    setenv("TMPDIR", tmpdir.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramResult result;
  int wstatus = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &wstatus, 0, &usage) != pid) return result;
  // After death by a signal the status stays -1, but output and memory are still filled in.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.peak_kib = usage.ru_maxrss;
  result.out = slurp(out_file);
  result.err = slurp(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

std::vector<std::string> log_messages(const std::filesystem::path& tmpdir) {
  static const std::regex form(R"((\d\d/\d\d/\d\d \d\d:\d\d:\d\d), (\d{4,}), (.*))");
  std::vector<std::string> messages;
  std::ifstream in(tmpdir / "velmora.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, form)) {
      messages.push_back(m[3]);
    } else {
      ADD_FAILURE() << "not a run log line: " << line;
    }
  }
  return messages;
}

std::filesystem::path fresh_folder(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "velmora_e2e_" + tag + "_" + std::to_string(getpid());
  if (info != nullptr) name += std::string("_") + info->name();
  // Names of parameterized tests hold slashes, as in Case/0, which would otherwise nest folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace e2e
