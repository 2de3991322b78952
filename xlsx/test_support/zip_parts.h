#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Builds small workbooks for tests from XML strings, so each test states exactly the parts it
// needs.
namespace xlsx {

// One zip member: its name exactly as stored (backslashes and letter case kept) and its bytes.
using ZipMember = std::pair<std::string, std::string>;

// A zip archive in memory holding the members in order, deflated.
std::string zip_parts(const std::vector<ZipMember>& members);

// The parts of a one-sheet workbook around the given sheet XML body: content types, package and
// workbook relationships, a workbook listing sheet "Sheet1", and the sheet itself. `sheet_data`
// is what goes inside <worksheet> (for example "<sheetData>...</sheetData>"). `extra` adds or
// replaces parts by name, for example {"xl/styles.xml", "..."}; a part given an empty text is
// dropped. Styles and shared strings are related from the workbook when present in `extra`.
std::vector<ZipMember> one_sheet_parts(const std::string& sheet_data,
                                       const std::map<std::string, std::string>& extra = {});

// zip_parts(one_sheet_parts(...)).
std::string one_sheet_workbook(const std::string& sheet_data,
                               const std::map<std::string, std::string>& extra = {});

// A file in the temporary directory, removed when the object goes.
class TempFile {
 public:
  TempFile(const std::string& bytes, const std::string& extension = ".xlsx");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace xlsx
