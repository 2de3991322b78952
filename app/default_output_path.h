#pragma once

#include <ctime>
#include <functional>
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

// `path` when no file of that name exists, else the first free one of "name (2).xlsx",
// "name (3).xlsx" ... (the number before the extension). An existing name counts whatever it is:
// a file, a folder, a symbolic link (dangling ones included). `exists` says whether a name is
// taken.
std::string unused_path(const std::string& path,
                        const std::function<bool(const std::string&)>& exists);
// The same, asking the file system (lstat, so links are not followed).
std::string unused_path(const std::string& path);

}  // namespace app
