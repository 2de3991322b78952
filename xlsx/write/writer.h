#pragma once

#include <filesystem>
#include <string>

#include "xlsx/model/workbook.h"
#include "xlsx/write/write_progress.h"

namespace xlsx {

// Saves the workbook as an .xlsx package. The first worksheet is the active and selected one.
// Writes to a temporary file in the destination folder and renames it over `path`, so a failed
// save leaves any existing file untouched and no partial file behind. The file and its folder are
// flushed to the disk (fsync) before and after the rename, so after a crash the name holds either
// the old file or the whole new one. Throws SaveError with a clear message when the file system
// refuses (missing folder, no permission, full disk), Error for a workbook that cannot be written
// (a cell beyond XFD1048576); a row stream's failure comes through as it was thrown.
void write_workbook(const Workbook& workbook, const std::filesystem::path& path,
                    const WriteProgress& progress = {});

// The same package as bytes in memory.
std::string write_workbook_to_memory(const Workbook& workbook);

}  // namespace xlsx
