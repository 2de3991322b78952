// The velmora command line with one fault put in, for the tests of failures a test cannot bring
// about from outside. VELMORA_FAULT chooses it:
//   rows       the first allocation on the thread that makes the detail rows fails (bad_alloc);
//   disk_full  every write to a save's temporary file fails with ENOSPC.
// Without it the program runs as velmora does. Linked with --wrap=write, so the program's own
// writes go through __wrap_write below.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/command_line.h"
#include "xlsx/write/streamed_rows.h"

namespace {

const char* fault() {
  static const char* const chosen = std::getenv("VELMORA_FAULT");
  return chosen != nullptr ? chosen : "";
}

bool on_rows_thread() {
  char name[16] = {};
  return ::pthread_getname_np(::pthread_self(), name, sizeof name) == 0 &&
         std::strcmp(name, xlsx::StreamedRows::thread_name) == 0;
}

// A save's temporary file is named "." + the report's name + "." + six characters.
bool is_temporary_save_file(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string path(target, static_cast<std::size_t>(n));
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.';
}

std::atomic<bool> rows_failed{false};

}  // namespace

void* operator new(std::size_t size) {
  if (std::strcmp(fault(), "rows") == 0 && !rows_failed.load() && on_rows_thread()) {
    rows_failed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

extern "C" ssize_t __real_write(int fd, const void* data, std::size_t size);

extern "C" ssize_t __wrap_write(int fd, const void* data, std::size_t size) {
  if (std::strcmp(fault(), "disk_full") == 0 && is_temporary_save_file(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return __real_write(fd, data, size);
}

int main(int argc, char** argv) { return app::command_line_main(argc, argv); }
