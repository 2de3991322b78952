#include "job/output_path_check.h"

#include <sys/stat.h>

#include "xlsx/model/error.h"
#include "xlsx/write/save_destination.h"

namespace job {

OutputPathProblem check_output_path(const std::string& sname,
                                    const std::vector<std::string>& inputs) {
  struct stat out {};
  if (::stat(sname.c_str(), &out) != 0) return OutputPathProblem::none;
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
    xlsx::save_destination(sname);
  } catch (const xlsx::Error&) {
    return OutputPathProblem::not_regular;
  }
  return OutputPathProblem::none;
}

}  // namespace job
