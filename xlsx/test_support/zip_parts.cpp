/*
 * Builds zip packages and one-sheet workbooks in memory, and writes bytes to a temporary file for
 * code that needs a path. one_sheet_parts() merges default parts with the caller's, zip_parts()
 * packs a member list through libzip into a memory buffer, and one_sheet_workbook() joins the two.
 * TempFile is independent of them and takes any bytes.
 */
#include "xlsx/test_support/zip_parts.h"

#include <zip.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace xlsx {

std::string zip_parts(const std::vector<ZipMember>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw std::runtime_error("zip_parts: no buffer");
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_source_free(buffer);
    throw std::runtime_error("zip_parts: cannot open");
  }
  // zip_close() drops the archive's reference to the buffer. This extra one keeps the finished
  // bytes readable afterwards, and each way out below must release it.
  zip_source_keep(buffer);
  for (const auto& [name, data] : members) {
    // The data is not copied: libzip reads it during zip_close(), so `members` must stay alive and
    // unchanged until then.
    zip_source_t* member = zip_source_buffer(archive, data.data(), data.size(), 0);
    // The archive owns the source once it is added; after a failure it must be freed here.
    // ZIP_FL_OVERWRITE lets a repeated name replace the earlier member instead of failing.
    if (member == nullptr ||
        zip_file_add(archive, name.c_str(), member, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(member);
      zip_discard(archive);
      zip_source_free(buffer);
      throw std::runtime_error("zip_parts: cannot add " + name);
    }
  }
  if (zip_close(archive) < 0) {
    // A failed zip_close() leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    zip_source_free(buffer);
    throw std::runtime_error("zip_parts: cannot close");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_open(buffer) == 0) {
    if (zip_source_stat(buffer, &st) == 0) out.resize(st.size);
    zip_int64_t n = zip_source_read(buffer, out.data(), out.size());
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return out;
}

std::vector<ZipMember> one_sheet_parts(const std::string& sheet_data,
                                       const std::map<std::string, std::string>& extra) {
  const std::string ns_main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string ns_r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rel = ns_r + "/";
  std::string workbook_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // Only a part with text gets a relationship, because an empty one is left out below and the
  // target would not exist. The ids are fixed, so rId3 can appear without rId2.
  if (extra.count("xl/styles.xml") && !extra.at("xl/styles.xml").empty()) {
    workbook_rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
  }
  if (extra.count("xl/sharedStrings.xml") && !extra.at("xl/sharedStrings.xml").empty()) {
    workbook_rels += "<Relationship Id=\"rId3\" Type=\"" + rel +
                     "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  if (extra.count("xl/theme/theme1.xml") && !extra.at("xl/theme/theme1.xml").empty()) {
    workbook_rels +=
        "<Relationship Id=\"rId4\" Type=\"" + rel + "theme\" Target=\"theme/theme1.xml\"/>";
  }
  workbook_rels += "</Relationships>";
  std::map<std::string, std::string> parts = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + ns_main + "\" xmlns:r=\"" + ns_r +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                              "r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", workbook_rels},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + ns_main + "\" xmlns:r=\"" + ns_r +
                                       "\">" + sheet_data + "</worksheet>"},
  };
  // Runs after the defaults are set, so a caller's "xl/_rels/workbook.xml.rels" replaces the
  // generated list whole, including the relationships added above.
  for (const auto& [name, data] : extra) parts[name] = data;
  std::vector<ZipMember> members;
  // [Content_Types].xml first, as producers write it.
  members.emplace_back("[Content_Types].xml", parts["[Content_Types].xml"]);
  // The map sorts by name, so "xl/workbook.xml" comes before "xl/worksheets/sheet1.xml" whatever
  // order the caller had in mind.
  for (const auto& [name, data] : parts) {
    if (name != "[Content_Types].xml" && !data.empty()) members.emplace_back(name, data);
  }
  return members;
}

std::string one_sheet_workbook(const std::string& sheet_data,
                               const std::map<std::string, std::string>& extra) {
  return zip_parts(one_sheet_parts(sheet_data, extra));
}

TempFile::TempFile(const std::string& bytes, const std::string& extension) {
  std::string name =
      (std::filesystem::temp_directory_path() / ("xlsx_test_XXXXXX" + extension)).string();
  // mkstemps replaces the XXXXXX in place and creates the file. It must be told the length of the
  // suffix after them, 5 for ".xlsx".
  int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
  if (fd < 0) throw std::runtime_error("TempFile: cannot create " + name);
  ::close(fd);
  path_ = name;
  // The stream closes when the constructor ends, which flushes the bytes before a test can open
  // path().
  std::ofstream out(path_, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() {
  // With an error code, remove() reports a failure without throwing, as a destructor must not
  // throw.
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace xlsx
