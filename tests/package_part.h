#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Raw looks into a saved .xlsx package, for what the workbook reader does not report: the
// reader yields a formula cell's cached value, never its formula.
namespace e2e {

// The text of one part of the package (for example "xl/worksheets/sheet2.xml"); none when the
// package or the part cannot be read.
std::optional<std::string> package_part(const std::filesystem::path& xlsx, const std::string& part);

// The texts of every part whose name begins with `prefix` (for example "xl/tables/"), joined in
// package order; empty when there is none.
std::string parts_under(const std::filesystem::path& xlsx, const std::string& prefix);

// The formula text of cell `ref` (for example "A5") in a worksheet part, with a leading "=" and
// XML entities resolved; none when the cell holds no formula.
std::optional<std::string> formula_in(const std::string& sheet_xml, const std::string& ref);

}  // namespace e2e
