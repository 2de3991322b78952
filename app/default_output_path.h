#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace app {

// The directory part of `path`: the text before the last "/", trailing separators removed unless
// it is the root itself ("a/b.xlsx" -> "a", "/b.xlsx" -> "/", "b.xlsx" -> "").
std::string directory_part(std::string_view path);

// The report path the command line uses without -o: "<dir>/<yymmddHHMMSS>_velmora_t<R>_result.xlsx"
// with R the threshold to two decimals, or "./" in place of "<dir>/" for a bare file name.
// `when` is the local time that names the file.
std::string default_output_path(std::string_view path, const std::tm& when, double threshold);

}  // namespace app
