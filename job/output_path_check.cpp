/*
 * Compares paths by the device and inode that stat reports, and turns what stands against an
 * output path into an enum value or a message. The functions share no state, so an answer
 * describes the file system only at the moment of the call. The run asks check_output_path first
 * and output_folder_problem next, before it reads a book.
 */
#include "job/output_path_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include "xlsx/model/error.h"
#include "xlsx/write/save_destination.h"

namespace job {
namespace {

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool names_same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {
  }, sb{};
  const bool a_there = ::stat(a.c_str(), &sa) == 0;
  const bool b_there = ::stat(b.c_str(), &sb) == 0;
  if (a_there && b_there) return same_identity(sa, sb);
  // Only one path resolves, so they count as different without a look at their folders.
  if (a_there != b_there) return false;
  const std::filesystem::path pa(a), pb(b);
  if (pa.filename() != pb.filename() || pa.filename().empty()) return false;
  // A bare "r.xlsx" has no parent path; "." stands in, so that it matches "./r.xlsx".
  const std::filesystem::path fa = pa.has_parent_path() ? pa.parent_path() : ".";
  const std::filesystem::path fb = pb.has_parent_path() ? pb.parent_path() : ".";
  struct stat da {
  }, db{};
  return ::stat(fa.c_str(), &da) == 0 && ::stat(fb.c_str(), &db) == 0 && same_identity(da, db);
}

OutputPathProblem check_output_path(const std::string& sname,
                                    const std::vector<std::string>& inputs) {
  struct stat out {};
  if (::stat(sname.c_str(), &out) != 0) return OutputPathProblem::none;
  // Inputs are compared before the file type is judged, so an input that is itself a device is
  // reported as is_input.
  for (const std::string& fname : inputs) {
    struct stat in {};
    if (!fname.empty() && ::stat(fname.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino) {
      return OutputPathProblem::is_input;
    }
  }
  if (!S_ISREG(out.st_mode)) return OutputPathProblem::not_regular;
  // A regular file at the end of a link the save would refuse to follow.
  try {
    // Called only to learn whether it throws.
    xlsx::save_destination(sname);
  } catch (const xlsx::Error&) {
    return OutputPathProblem::not_regular;
  }
  return OutputPathProblem::none;
}

std::string output_folder_problem(const std::string& sname) {
  const std::size_t last = sname.rfind('/');
  // The slash is kept so that "/r.xlsx" gives "/" and not an empty name; "out/r.xlsx" gives
  // "out/", trimmed below to "out".
  std::string folder = last == std::string::npos ? std::string(".") : sname.substr(0, last + 1);
  // "a/b/" names the folder a/b; the root stays "/".
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    // Saved at once, since building the message could change errno.
    const int error = errno;
    if (error == ENOENT) return "the folder " + folder + " does not exist";
    return "cannot reach the folder " + folder + ": " + std::strerror(error);
  }
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  // The report is written beside its name and then renamed: the folder itself must be writable.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "cannot write in the folder " + folder + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace job
