#include "job/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xlsx/model/utf8.h"

namespace job {
namespace {

// Closes the descriptor, and with it the lock.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A log this process may write: a plain file of its own, reachable by one name only (a hard link
// planted under the log's name would otherwise take the lines).
bool usable(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool read_all(int fd, off_t size, std::string& text) {
  text.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The current log opened, checked and locked, or -1. A log rotated away by another process
// between the opening and the lock is let go and the new one opened.
int open_locked(const std::string& current, struct stat& st) {
  constexpr int flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(current.c_str(), flags, 0666);
    if (fd < 0) return -1;
    struct stat named {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return -1;
    }
    if (st.st_nlink == 0) {  // rotated away and removed between the opening and this look
      ::close(fd);
      continue;
    }
    if (!usable(st) || !lock(fd) || ::fstat(fd, &st) != 0) {
      ::close(fd);
      return -1;
    }
    // While this process waited for the lock, others may have rotated the file away and even
    // removed it (a later rotation replaces the old log): that file is let go and the log at the
    // name taken instead, never given up on, or its line would be lost.
    if (::lstat(current.c_str(), &named) == 0 && same_file(named, st)) {
      if (usable(st)) return fd;
      ::close(fd);
      return -1;
    }
    ::close(fd);
  }
  return -1;
}

// A log this large holds more than a generation whatever its lines: it is rotated at once rather
// than read through, so a log that grew while rotation could not happen costs no run a reread.
constexpr off_t bytes_per_line_bound = 8192;

// "velmora_old.log" → "velmora_old.<uid>.log": a name of this user's own beside the old log.
std::string own_old_name(const std::string& old) {
  const std::string uid = std::to_string(::geteuid());
  const std::size_t dot = old.rfind('.');
  const std::size_t slash = old.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return old + "." + uid;
  }
  return old.substr(0, dot) + "." + uid + old.substr(dot);
}

// Moves the current log's name to the old log's. rename(2) replaces whatever the old name held,
// a symbolic link included, without following it; where that name is another user's in a shared
// sticky folder (or a folder) the generation goes to a name of this user's own instead, and where
// even that is taken, to a fresh name nobody can foresee. Rotation thus never stops and loses no
// line. A failure of all three leaves the log to grow on and be rotated after a later line.
void rotate(const std::string& current, const std::string& old) {
  if (std::rename(current.c_str(), old.c_str()) == 0) return;
  const std::string own = own_old_name(old);
  if (std::rename(current.c_str(), own.c_str()) == 0) return;
  std::string fresh = own + ".XXXXXX";
  const int fd = ::mkstemp(fresh.data());
  if (fd < 0) return;
  ::close(fd);
  if (std::rename(current.c_str(), fresh.c_str()) != 0) ::unlink(fresh.c_str());
}

}  // namespace

long count_log_lines(std::string_view text, long limit) {
  if (!xlsx::is_valid_utf8(text)) return limit + 1;
  long lines = 0;
  for (const char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

bool append_log_line(const std::string& current, const std::string& old, std::string_view line,
                     long limit, LogSnapshot& seen) {
  struct stat st {};
  const Descriptor fd(open_locked(current, st));
  if (fd.get() < 0) return false;

  long lines = seen.lines;
  if (st.st_dev != seen.device || st.st_ino != seen.inode || st.st_size != seen.size) {
    std::string text;
    lines = st.st_size <= (limit + 1) * bytes_per_line_bound && read_all(fd.get(), st.st_size, text)
                ? count_log_lines(text, limit)
                : limit + 1;
  }
  if (!write_all(fd.get(), line)) {
    seen.size = -1;
    return false;
  }
  ++lines;
  if (lines > limit) {
    // Under the lock the name still belongs to this file.
    rotate(current, old);
    seen = LogSnapshot{};
    return true;
  }
  seen = LogSnapshot{st.st_dev, st.st_ino, st.st_size + static_cast<off_t>(line.size()), lines};
  return true;
}

}  // namespace job
