// velmora with git, as examples/git sets it up: in a scratch repository a commit changes a
// workbook; `git diff` through the textconv filter shows the changed row's text, and
// `git difftool` with the example wrapper writes a report beside the working copy and prints the
// summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"
#include "xlsx/model/workbook.h"
#include "xlsx/read/reader.h"

namespace {

namespace fs = std::filesystem;

xlsx::Workbook prices(const std::string& pear_price) {
  xlsx::Workbook wb;
  xlsx::Worksheet& ws = wb.add_sheet("Prices");
  const std::vector<std::vector<std::string>> rows = {
      {"item", "price"}, {"apple", "120"}, {"pear", pear_price}, {"plum", "90"}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      ws.set_value(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
    }
  }
  return wb;
}

class Git : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("git");
    git({"init", "-q", "-b", "main"});
    // The recipe of examples/git, with the programs by their build and source paths.
    const std::string velmora = e2e::shell_quoted(VELMORA_PROGRAM);
    git({"config", "diff.velmora.textconv", velmora + " --text"});
    git({"config", "difftool.velmora.cmd",
         "VELMORA=" + velmora + " " + e2e::shell_quoted(fs::absolute(VELMORA_DIFFTOOL).string()) +
             " \"$LOCAL\" \"$REMOTE\" \"$MERGED\""});
    fs::copy_file(fs::path(VELMORA_DIFFTOOL).parent_path() / "gitattributes",
                  dir_ / ".gitattributes");
    fs::create_directory(dir_ / "data");
    e2e::save(prices("150"), dir_ / "data" / "prices.xlsx");
    git({"add", "."});
    git({"commit", "-q", "-m", "prices"});
    e2e::save(prices("180"), dir_ / "data" / "prices.xlsx");
    git({"commit", "-q", "-a", "-m", "pear dearer"});
  }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult git(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-c", "user.name=Tester", "-c",
                                    "user.email=tester@example.com"};
    all.insert(all.end(), args.begin(), args.end());
    auto result = e2e::run_program("/usr/bin/git", all, dir_, dir_);
    EXPECT_EQ(result.status, 0) << "git " << args.at(0) << ": " << result.err;
    return result;
  }
  fs::path dir_;
};

TEST_F(Git, DiffShowsTheChangedRowText) {
  const auto diff = git({"diff", "HEAD~1", "HEAD"});
  EXPECT_NE(diff.out.find("\n-pear\t150\n+pear\t180\n"), std::string::npos) << diff.out;
  // The rows around it are context, not changes.
  EXPECT_NE(diff.out.find("\n apple\t120\n"), std::string::npos) << diff.out;
  EXPECT_EQ(diff.out.find("+apple"), std::string::npos) << diff.out;
}

TEST_F(Git, DifftoolWritesTheReportBesideTheWorkingCopy) {
  // The last commit against the working copy, then two commits: both have a stored side.
  e2e::save(prices("200"), dir_ / "data" / "prices.xlsx");
  struct Case {
    std::vector<std::string> range;
    std::string change;
  };
  for (const auto& [range, change] :
       {Case{{"HEAD"}, "B: 180 → 200"}, Case{{"HEAD~1", "HEAD"}, "B: 150 → 180"}}) {
    SCOPED_TRACE(range.front());
    fs::remove(dir_ / "data" / "prices_velmora_report.xlsx");
    std::vector<std::string> args = {"difftool", "-y", "-t", "velmora"};
    args.insert(args.end(), range.begin(), range.end());
    args.insert(args.end(), {"--", "data/prices.xlsx"});
    const auto tool = git(args);
    const fs::path report = dir_ / "data" / "prices_velmora_report.xlsx";
    ASSERT_TRUE(fs::exists(report)) << tool.out << tool.err;
    EXPECT_NE(tool.out.find("1 flagged"), std::string::npos) << tool.out;
    EXPECT_NE(tool.out.find("row 3 ⇄ row 3  " + change), std::string::npos) << tool.out;
    // Both sides are named by the path and their version, never by git's temporary files.
    EXPECT_NE(tool.out.find("data/prices.xlsx@"), std::string::npos) << tool.out;
    EXPECT_EQ(range.size() == 1,
              tool.out.find("data/prices.xlsx (working copy)") != std::string::npos)
        << tool.out;
    EXPECT_EQ(tool.out.find("git-blob"), std::string::npos) << tool.out;
    EXPECT_NO_THROW(xlsx::read_workbook(report));
  }
}

}  // namespace
