#include "xlsx/write/save_destination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "xlsx/model/error.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;

// Linux gives up after 40 links in a path; so does a save.
constexpr int max_links = 40;

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string read_link(const fs::path& link) {
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// Whether the kernel would follow the link `st` (lstat of `link`) for this process when
// fs.protected_symlinks is on: not in a sticky world-writable folder (such as /tmp) unless the
// link is this user's own or the folder owner's. The save resolves links itself, so it applies
// the same rule: a link another user planted there never redirects a report onto a victim's file.
bool followable(const fs::path& link, const struct stat& st) {
  if (st.st_uid == ::geteuid()) return true;
  struct stat folder {};
  const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || st.st_uid == folder.st_uid;
}

}  // namespace

fs::path save_destination(const fs::path& path) {
  fs::path file = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return file;  // a new file, or the save reports why
    if (S_ISREG(st.st_mode)) return file;
    if (!S_ISLNK(st.st_mode)) {
      throw SaveError(path.string() + ": cannot save: " + file.string() + " is " +
                      kind_of(st.st_mode) + ", not a regular file");
    }
    if (!followable(file, st)) {
      throw SaveError(path.string() + ": cannot save: " + file.string() +
                      " is a symbolic link of another user in a shared folder, not a regular file");
    }
    if (links == max_links) {
      throw SaveError(path.string() + ": cannot save: " + std::strerror(ELOOP));
    }
    const fs::path target = read_link(file);
    if (target.empty()) return file;
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
}

std::string temporary_name_pattern(const std::string& file_name, long name_max) {
  constexpr std::size_t extra = 8;  // the leading "." and ".XXXXXX"
  std::size_t keep = file_name.size();
  const std::size_t room = name_max > static_cast<long>(extra) + 1
                               ? static_cast<std::size_t>(name_max) - extra
                               : std::size_t{1};
  if (keep > room) {
    keep = room;
    // Back up over continuation bytes so no character is cut in half.
    while (keep > 0 && (static_cast<unsigned char>(file_name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + file_name.substr(0, keep) + ".XXXXXX";
}

}  // namespace xlsx
