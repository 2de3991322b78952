#include "tests/support/soffice.h"

#include <fstream>

namespace soffice {
namespace {

namespace fs = std::filesystem;

// A user profile whose only setting is "recalculate Excel 2007 and newer files always".
void write_profile(const fs::path& profile) {
  fs::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << R"(<?xml version="1.0" encoding="UTF-8"?>)"
      << R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry")"
      << R"( xmlns:xs="http://www.w3.org/2001/XMLSchema")"
      << R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
      << R"(<item oor:path="/org.openoffice.Office.Calc/Formula/Load">)"
      << R"(<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>)"
      << "</oor:items>\n";
}

}  // namespace

bool installed() { return clients::on_path("soffice"); }

std::map<std::string, CsvRows> sheets_as_csv(const fs::path& xlsx, std::chrono::seconds limit) {
  if (!installed()) throw Error(kNotInstalled);
  clients::TempDir tmp("soffice");
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  write_profile(tmp.path() / "profile");
  // A copy with a plain name, so the CSV files are named "book-<sheet>.csv".
  const fs::path input = tmp.path() / "book.xlsx";
  fs::copy_file(xlsx, input);
  // Separator ",", quote '"', UTF-8, from line 1, formats as shown, every sheet (-1).
  const std::string filter =
      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1";
  const fs::path log = tmp.path() / "soffice.log";
  const int status =
      clients::run({"soffice", "-env:UserInstallation=file://" + (tmp.path() / "profile").string(),
                    "--headless", "--norestore", "--nolockcheck", "--convert-to", filter,
                    "--outdir", out.string(), input.string()},
                   log, limit);
  std::map<std::string, CsvRows> sheets = clients::sheets_in(out, "book-");
  if (sheets.empty()) {
    throw Error("soffice wrote no CSV for " + xlsx.string() + " (exit status " +
                std::to_string(status) + "): " + clients::read_all(log));
  }
  return sheets;
}

}  // namespace soffice
