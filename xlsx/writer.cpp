/*
 * Saves a workbook to a path or to a string, checking it first because write_package requires
 * that. For a path, the package goes into a temporary file that is renamed over the destination
 * once it is complete, so a save that throws leaves an existing file as it was.
 */
#include "xlsx/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "xlsx/error.h"
#include "xlsx/writer_package.h"
#include "xlsx/zip_writer.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;

// Removes the temporary file unless the save went through.
class TempFile {
 public:
  explicit TempFile(const fs::path& destination) {
    const fs::path dir =
        destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      throw Error(destination.string() + ": cannot save: the folder " + dir.string() +
                  " does not exist");
    }
    // The temporary sits in the destination's folder because rename cannot cross file systems;
    // mkstemp fills in the X's in place.
    std::string pattern = (dir / ("." + destination.filename().string() + ".XXXXXX")).string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) {
      // Saved first, since building the message may change errno.
      const int err = errno;
      throw Error(destination.string() + ": cannot save: " +
                  (err == EACCES || err == EPERM || err == EROFS
                       ? "no permission to write in the folder " + dir.string()
                       : std::string(std::strerror(err))));
    }
    path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }

  // Closes the file and moves it over `destination`.
  void commit(const fs::path& destination) {
    // New files get the usual permissions rather than mkstemp's owner-only ones; a replaced
    // file keeps its own.
    struct stat st {};
    const mode_t mode = ::stat(destination.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd_, mode);
    const int rc = ::close(fd_);
    // Cleared even when close failed, so the destructor does not close the descriptor again.
    fd_ = -1;
    if (rc != 0) {
      throw Error(destination.string() + ": cannot save: " + std::strerror(errno));
    }
    if (std::rename(path_.c_str(), destination.c_str()) != 0) {
      throw Error(destination.string() + ": cannot save: " + std::strerror(errno));
    }
    // An empty path tells the destructor there is nothing to remove; a throw before this point
    // still unlinks the temporary.
    path_.clear();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

void write_workbook(const Workbook& workbook, const fs::path& path, const WriteProgress& progress) {
  try {
    check_writable(workbook);
  } catch (const Error& e) {
    throw Error(path.string() + ": " + e.what());
  }
  TempFile tmp(path);
  FileSink sink(tmp.fd(), path.string());
  write_package(workbook, sink, progress);
  // Must come before commit, which closes the descriptor the buffered bytes still have to reach.
  sink.flush();
  tmp.commit(path);
}

std::string write_workbook_to_memory(const Workbook& workbook) {
  check_writable(workbook);
  StringSink sink;
  write_package(workbook, sink, {});
  // A member of a local is not moved implicitly, so without std::move the whole package would be
  // copied.
  return std::move(sink.bytes);
}

}  // namespace xlsx
