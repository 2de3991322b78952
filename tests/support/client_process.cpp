/*
 * Supplies the steps for driving an outside application: find it on PATH, run it in a scratch
 * folder under a time limit, and load the CSV files it wrote. The application gets a process group
 * of its own, so that its helper processes can be ended along with it. Its output goes to a log
 * file that the caller can quote in an error. The CSV parser works on text in memory, and
 * sheets_in feeds it one file at a time.
 */
#include "tests/support/client_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace clients {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag) {
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / ("velmora-" + tag + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw Error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // A POSIX shell reads an empty PATH entry as the current directory; here it is skipped.
    if (dir.empty()) continue;
    if (access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

int run(const std::vector<std::string>& args, const fs::path& log, std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw Error("cannot start " + args.front() + ": fork failed");
  if (pid == 0) {
    // Parent and child both set the group, so it exists whichever runs first; kill(-pid) depends
    // on it.
    setpgid(0, 0);
    // Sharing one open file lets stdout and stderr append to the log without overwriting each
    // other.
    if (FILE* f = std::freopen(log.c_str(), "w", stdout)) dup2(fileno(f), STDERR_FILENO);
    execvp(argv[0], argv.data());
    // The parent sees a failed execvp as exit status 127.
    _exit(127);
  }
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (true) {
    // WNOHANG returns 0 while the program still runs, which leads to the deadline check and a 50
    // ms sleep.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) throw Error("cannot wait for " + args.front());
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      // Reaps the killed child so that no zombie stays behind.
      waitpid(pid, &status, 0);
      throw Error(args.front() + " did not finish within " + std::to_string(limit.count()) + " s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Applications may leave helper processes behind in their group.
  kill(-pid, SIGKILL);
  // A signal is reported the way shells do it: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CsvRows parse_csv(const std::string& text) {
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  // True once the current row has a character. "a,b\n" therefore gives one row, not a second empty
  // one, while an unfinished "a," still gives "a" and "".
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      if (c == '"') {
        // Inside quotes a doubled quote stands for one: "a""b" is read as a"b.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value; clearing makes it surely empty.
      field.clear();
    } else if (c == '\n' || c == '\r') {
      // CRLF counts as one line end; a lone CR or LF ends the row too.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::map<std::string, CsvRows> sheets_in(const fs::path& folder, const std::string& prefix) {
  std::map<std::string, CsvRows> sheets;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The length check keeps the prefix and ".csv" from overlapping, so the subtraction below
    // cannot wrap. With prefix "book-", "book-Sheet1.csv" leaves 15 - 5 - 4 = 6 characters,
    // "Sheet1".
    if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        entry.path().extension() != ".csv") {
      continue;
    }
    sheets[name.substr(prefix.size(), name.size() - prefix.size() - 4)] =
        parse_csv(read_all(entry.path()));
  }
  return sheets;
}

}  // namespace clients
