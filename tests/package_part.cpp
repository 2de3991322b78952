/*
 * Reads entries of a zip archive as text with libzip and pulls formulas out of worksheet XML by
 * plain string search, with no XML parser. Both archive readers take a path and open the file
 * themselves, so no handle outlives a call. Joining by prefix first gathers the matching entry
 * names, then reads each through the single-entry reader. The formula lookup works on text already
 * read and resolves entities as its last step.
 */
#include "tests/package_part.h"

#include <zip.h>

#include <memory>

namespace e2e {
namespace {

// Goes left to right once and never rescans its output, so "&amp;lt;" becomes "&lt;" and not "<".
// Numeric references such as "&#10;" are copied unchanged.
std::string unescape(std::string_view text) {
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [name, c] : entities) {
      if (text.substr(i, name.size()) == name) {
        out.push_back(c);
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

std::optional<std::string> package_part(const std::filesystem::path& xlsx,
                                        const std::string& part) {
  int error = 0;
  // zip_discard closes the archive without writing anything back. `file` is declared later, so it
  // is closed before the archive it belongs to.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(xlsx.c_str(), ZIP_RDONLY, &error),
                                                         &zip_discard);
  if (!archive) return std::nullopt;
  zip_stat_t stat;
  if (zip_stat(archive.get(), part.c_str(), 0, &stat) != 0) return std::nullopt;
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive.get(), part.c_str(), 0),
                                                          &zip_fclose);
  if (!file) return std::nullopt;
  std::string text(stat.size, '\0');
  // A short read or an error (-1) gives none, while an empty part passes as 0 == 0 and gives an
  // empty string.
  if (zip_fread(file.get(), text.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
    return std::nullopt;
  }
  return text;
}

std::string parts_under(const std::filesystem::path& xlsx, const std::string& prefix) {
  int error = 0;
  std::vector<std::string> names;
  {
    // Names are copied because libzip's pointers die with the archive, which this block closes
    // before package_part opens the file again.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(xlsx.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive) return {};
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
      if (name != nullptr && std::string_view(name).starts_with(prefix)) names.emplace_back(name);
    }
  }
  std::string joined;
  for (const auto& name : names) joined += package_part(xlsx, name).value_or("");
  return joined;
}

std::optional<std::string> formula_in(const std::string& sheet_xml, const std::string& ref) {
  // The closing quote keeps "A5" from matching "A50". `r` has to be the first attribute of the
  // cell.
  const std::string open = "<c r=\"" + ref + "\"";
  const auto start = sheet_xml.find(open);
  if (start == std::string::npos) return std::nullopt;
  const auto tag_end = sheet_xml.find('>', start);
  // A self-closing cell has no "</c>" of its own; searching on would run into the next cell and
  // return its formula.
  if (tag_end == std::string::npos || sheet_xml[tag_end - 1] == '/') return std::nullopt;
  const auto end = sheet_xml.find("</c>", tag_end);
  if (end == std::string::npos) return std::nullopt;
  const std::string cell = sheet_xml.substr(start, end - start);
  const auto f = cell.find("<f");
  if (f == std::string::npos) return std::nullopt;
  // A self-closing "<f .../>" has no "</f>" within the cell and so gives none.
  const auto body = cell.find('>', f);
  const auto close = cell.find("</f>", body);
  if (body == std::string::npos || close == std::string::npos) return std::nullopt;
  return "=" + unescape(std::string_view(cell).substr(body + 1, close - body - 1));
}

}  // namespace e2e
