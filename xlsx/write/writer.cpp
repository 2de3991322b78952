#include "xlsx/write/writer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "xlsx/model/error.h"
#include "xlsx/write/save_destination.h"
#include "xlsx/write/unfinished_saves.h"
#include "xlsx/write/writable_checks.h"
#include "xlsx/write/writer_package.h"
#include "xlsx/write/zip_writer.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;

// The destination folder's limit on a file name's length.
long name_max_of(const fs::path& dir) {
  const long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? n : NAME_MAX;
}

// Six letters or digits for a temporary name.
void fill_random(std::string& pattern) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    if (n < 0 && errno != EINTR) throw SaveError("cannot save: no random numbers for a file name");
  }
  for (std::size_t k = 0; k < sizeof bytes; ++k) {
    pattern[pattern.size() - sizeof bytes + k] = letters[bytes[k] % (sizeof letters - 1)];
  }
}

// Flushes the folder's entries, the rename among them, to the disk. The report is in place by
// now; a folder that cannot be synced only leaves the rename as durable as the system makes it.
void sync_folder(const fs::path& destination) {
  const fs::path dir =
      destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The save's temporary file in the destination's folder, removed unless the save went through;
// registered so that SIGINT and SIGTERM remove it too.
class TempFile {
 public:
  explicit TempFile(const fs::path& destination) {
    const fs::path dir =
        destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      throw SaveError(destination.string() + ": cannot save: the folder " + dir.string() +
                      " does not exist");
    }
    // The file is made, renamed and removed through the folder's descriptor, so a folder moved
    // during the save takes it along instead of leaving it behind under a name that is gone.
    dir_ = dir;
    folder_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
      throw SaveError(destination.string() + ": cannot save: the folder " + dir.string() + ": " +
                      std::strerror(errno));
    }
    // Absolute, so the signal handler finds it whatever the working folder.
    fs::path base = fs::absolute(dir, ec);
    if (ec) base = dir;
    const std::string pattern =
        temporary_name_pattern(destination.filename().string(), name_max_of(dir));
    for (int attempt = 0; fd_ < 0; ++attempt) {
      name_ = pattern;
      fill_random(name_);
      path_ = (base / name_).string();
      // Created as any new file is, so a new report gets the permissions the umask allows.
      fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0666);
      if (fd_ >= 0) break;
      const int err = errno;
      if (err == EEXIST && attempt < 100) continue;
      name_.clear();
      path_.clear();
      throw SaveError(destination.string() + ": cannot save: " +
                      (err == EACCES || err == EPERM || err == EROFS
                           ? "no permission to write in the folder " + dir.string()
                           : std::string(std::strerror(err))));
    }
    guard_.emplace(path_.c_str());
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    if (folder_ >= 0) ::close(folder_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }

  // Closes the file and moves it over `destination`, which must lie in the same folder.
  void commit(const fs::path& destination) {
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(destination.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    // The bytes reach the disk before the name moves: a crash after the rename must not leave the
    // name on an empty or partial file. A file system that cannot sync (EINVAL) has nothing to
    // wait for.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
      throw SaveError(destination.string() + ": cannot save: " + std::strerror(errno));
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      throw SaveError(destination.string() + ": cannot save: " + std::strerror(errno));
    }
    // The report goes where the user named it: a folder no longer at its path (moved or removed
    // during the save) gets nothing, and the temporary file goes with the error.
    struct stat at_path {
    }, held{};
    if (::stat(dir_.c_str(), &at_path) != 0 || ::fstat(folder_, &held) != 0 ||
        at_path.st_dev != held.st_dev || at_path.st_ino != held.st_ino) {
      throw SaveError(destination.string() + ": cannot save: the folder " + dir_.string() +
                      " was moved or removed during the save");
    }
    if (::renameat(folder_, name_.c_str(), folder_, destination.filename().c_str()) != 0) {
      throw SaveError(destination.string() + ": cannot save: " + std::strerror(errno));
    }
    name_.clear();
    path_.clear();
    guard_.reset();
    sync_folder(destination);
  }

 private:
  int fd_ = -1;
  fs::path dir_;
  int folder_ = -1;   // the destination folder, held open from the start
  std::string name_;  // the temporary file's name in it
  std::string path_;  // and its absolute path, for the signal handler
  std::optional<UnfinishedSave> guard_;
};

}  // namespace

void write_workbook(const Workbook& workbook, const fs::path& path, const WriteProgress& progress) {
  try {
    check_writable(workbook);
  } catch (const Error& e) {
    throw Error(path.string() + ": " + e.what());
  }
  // Through a symbolic link to its target, so the link stays and the rename stays in one folder.
  const fs::path destination = save_destination(path);
  TempFile tmp(destination);
  FileSink sink(tmp.fd(), path.string());
  write_package(workbook, sink, progress);
  sink.flush();
  tmp.commit(destination);
}

std::string write_workbook_to_memory(const Workbook& workbook) {
  check_writable(workbook);
  StringSink sink;
  write_package(workbook, sink, {});
  return std::move(sink.bytes);
}

}  // namespace xlsx
