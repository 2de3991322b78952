#pragma once

#include <string>
#include <vector>

namespace job {

enum class OutputPathProblem {
  none,
  is_input,  // the output names the input workbook itself
  // the output is there but is a device, a named pipe, a folder or a socket, or it is reached
  // through a link another user planted in a shared folder
  not_regular,
};

// What stands against saving a report to `sname` for the input books `inputs` (an empty path is
// no book), judged before anything is read or written. Files are compared by identity (device and
// inode, symbolic links followed), so "./book.xlsx", "x/../book.xlsx", a link to the book and a
// hard link all count as the book. An output that is not there yet, or cannot be looked at, is left
// to the save.
OutputPathProblem check_output_path(const std::string& sname,
                                    const std::vector<std::string>& inputs);

// Whether paths `a` and `b` name one file, in whatever spelling: the same file by identity when
// both exist, otherwise the same name in the same folder (by the folder's identity), so that
// "r.xlsx" and "./r.xlsx" clash before either file is made.
bool names_same_file(const std::string& a, const std::string& b);
// Why the folder of `sname` cannot take the report, on one line naming the folder: it does not
// exist, is not a folder, or cannot be written to. Empty when the save may go ahead. Checked before
// the comparison, so a report that could never be saved costs no comparison.
std::string output_folder_problem(const std::string& sname);

}  // namespace job
