// The reader over the real-world corpus kept beside the project (../shared/corpus): workbooks made
// by Excel, LibreOffice and other tools. Skips itself when the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"

namespace xlsx {
namespace {

const std::filesystem::path kCorpus = "../shared/corpus";

struct ManifestRow {
  std::string file;
  int worksheets = 0;
  int max_rows = 0;
  int max_cols = 0;
  std::string features;
  std::string verdict;
};

std::vector<ManifestRow> manifest() {
  std::vector<ManifestRow> rows;
  std::ifstream in(kCorpus / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() < 13) continue;
    ManifestRow r;
    r.file = f[0];
    r.worksheets = std::atoi(f[5].c_str());
    r.max_rows = std::atoi(f[6].c_str());
    r.max_cols = std::atoi(f[7].c_str());
    r.features = f[11];
    r.verdict = f[12];
    rows.push_back(r);
  }
  return rows;
}

bool has_feature(const ManifestRow& r, const std::string& feature) {
  return (", " + r.features + ",").find(", " + feature + ",") != std::string::npos;
}

TEST(ReaderCorpus, EveryReadableWorkbookOpensAndTheRestFailCleanly) {
  if (!std::filesystem::exists(kCorpus / "MANIFEST.tsv")) GTEST_SKIP() << "no corpus";
  int opened = 0, refused = 0;
  for (const auto& row : manifest()) {
    const bool must_open = row.verdict == "ok" || row.features.find("strict") != std::string::npos;
    SCOPED_TRACE(row.file);
    try {
      Workbook wb = read_workbook(kCorpus / row.file);
      ++opened;
      if (!must_open) continue;
      EXPECT_EQ(static_cast<int>(wb.sheet_count()), row.worksheets);
      // The manifest's extents come from a reader that also counts cells that only carry a
      // comment or a hyperlink; the extent here counts stored cells only.
      if (row.max_rows == 0 || has_feature(row, "comments") ||
          has_feature(row, "v:hyperlink-cells")) {
        continue;
      }
      bool found = false;
      for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
        const Worksheet& ws = wb.sheet(i);
        found = found || (ws.max_row() == row.max_rows && ws.max_col() == row.max_cols);
      }
      EXPECT_TRUE(found) << "no sheet with extent " << row.max_rows << " x " << row.max_cols;
    } catch (const Error& e) {
      ++refused;
      EXPECT_FALSE(must_open) << e.what();
      EXPECT_NE(std::string(e.what()).find(row.file), std::string::npos) << e.what();
    }
  }
  EXPECT_GT(opened, 600);
  std::cout << opened << " opened, " << refused << " refused\n";
}

}  // namespace
}  // namespace xlsx
