/*
 * Runs programs as child processes and measures their wall time and peak memory. A run goes
 * through run_process, which either forks here or, once a spawner exists, sends it the request
 * over one pipe and reads the figures from another. The spawner uses the same start_and_wait, so
 * both routes measure alike. Messages carry no identifiers, so a request and its reply must stay
 * paired under the mutex.
 */
#include "bench/process_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace bench {

double run_seconds(const std::string& program, const std::vector<std::string>& args) {
  return run_process(program, args).seconds;
}

namespace {

// Starts `program` with `args` (standard output to /dev/null) and waits for it.
ProcessFigures start_and_wait(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    // Reached when execv fails. _exit leaves the stdio buffers copied from the parent unflushed,
    // and the nonzero status makes the parent return -1 figures.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) * 1024.0};
}

bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  // A pipe may take part of the data, so the loop goes on from where the last write stopped.
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool read_all(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    // Zero means the other end was closed, which is how serve learns that no more requests will
    // come.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool write_text(int fd, const std::string& text) {
  // The length goes first because a pipe keeps no message boundaries.
  const std::uint64_t n = text.size();
  return write_all(fd, &n, sizeof n) && write_all(fd, text.data(), text.size());
}

bool read_text(int fd, std::string& text) {
  std::uint64_t n = 0;
  if (!read_all(fd, &n, sizeof n)) return false;
  text.resize(n);
  return read_all(fd, text.data(), n);
}

// The spawner's ends of its two pipes; -1 while there is no spawner.
int to_spawner = -1;
int from_spawner = -1;
std::mutex spawner_mutex;

// The spawner: reads a program and its arguments, runs it, writes back its figures; ends with
// the pipe.
[[noreturn]] void serve(int in, int out) {
  for (;;) {
    std::uint64_t count = 0;
    if (!read_all(in, &count, sizeof count)) _exit(0);
    std::vector<std::string> words(count);
    for (std::string& w : words) {
      if (!read_text(in, w)) _exit(0);
    }
    if (words.empty()) _exit(0);
    const std::string program = words.front();
    words.erase(words.begin());
    const ProcessFigures figures = start_and_wait(program, words);
    // Raw bytes suffice: both ends are forks of one program and share the struct's layout.
    if (!write_all(out, &figures, sizeof figures)) _exit(0);
  }
}

}  // namespace

void start_small_spawner() {
  int to[2], from[2];
  if (pipe(to) != 0) return;
  if (pipe(from) != 0) {
    close(to[0]);
    close(to[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // If the spawner kept this write end, its own read would never see the end of the pipe.
    close(to[1]);
    close(from[0]);
    serve(to[0], from[1]);
  }
  close(to[0]);
  close(from[1]);
  if (pid < 0) {
    close(to[1]);
    close(from[0]);
    return;
  }
  // Set after the fork succeeded; until then run_process sees -1 and starts programs directly.
  to_spawner = to[1];
  from_spawner = from[0];
}

ProcessFigures run_process(const std::string& program, const std::vector<std::string>& args) {
  const std::lock_guard lock(spawner_mutex);
  if (to_spawner < 0) return start_and_wait(program, args);
  // The program counts as the first word: two arguments give 3.
  const std::uint64_t count = args.size() + 1;
  bool sent = write_all(to_spawner, &count, sizeof count) && write_text(to_spawner, program);
  for (const std::string& a : args) sent = sent && write_text(to_spawner, a);
  ProcessFigures figures;
  if (!sent || !read_all(from_spawner, &figures, sizeof figures)) return {};
  return figures;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even count this is the upper middle value: of four, the third smallest.
  return values[values.size() / 2];
}

}  // namespace bench
