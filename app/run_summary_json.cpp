#include "app/run_summary_json.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "report/constants.h"

namespace app {
namespace {

// Keys in the order the schema lists them, which keeps the output readable.
using Json = nlohmann::ordered_json;

const char* kind_name(matching::StepKind kind) {
  switch (kind) {
    case matching::StepKind::pair:
      return "pair";
    case matching::StepKind::left_only:
      return "left-only";
    case matching::StepKind::right_only:
      return "right-only";
  }
  return "pair";
}

template <class T>
Json or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

Json row_or_null(int row) { return row > 0 ? Json(row) : Json(nullptr); }

Json sheet_json(const report::SheetName& s) { return Json{{"book", s.book}, {"sheet", s.sheet}}; }

using ColumnNames = std::unordered_map<std::string_view, std::string_view>;

Json name_of(const ColumnNames& names, const std::string& column) {
  const auto found = names.find(column);
  return found != names.end() ? Json(std::string(found->second)) : Json(nullptr);
}

// The keys header rows and key columns add appear only in a summary of a run that set them.
Json difference_json(const report::FlaggedStep& d, const ColumnNames& names,
                     const matching::CompareOptions& options) {
  Json columns = Json::array();
  Json cells = Json::array();
  for (const report::CellDifference& c : d.cells) {
    // Matched columns are named by their header text and the letters of both sheets.
    if (options.match_columns) {
      columns.push_back(
          {{"name", name_of(names, c.column)}, {"left", c.column}, {"right", c.right_column}});
    } else {
      columns.push_back(c.column);
    }
    Json cell{{"column", c.column}};
    if (options.match_columns) cell["right_column"] = c.right_column;
    cell["left"] = or_null(c.left);
    cell["right"] = or_null(c.right);
    if (options.header_rows > 0) cell["name"] = name_of(names, c.column);
    cells.push_back(std::move(cell));
  }
  Json j{{"step", d.step},
         {"kind", kind_name(d.kind)},
         {"left_row", row_or_null(d.left_row)},
         {"right_row", row_or_null(d.right_row)},
         {"ratio", or_null(d.ratio)},
         {"columns", std::move(columns)},
         {"cells", std::move(cells)}};
  if (d.moved) j["moved"] = true;
  return j;
}

Json pair_json(const report::PairSummary& p, const matching::CompareOptions& options) {
  ColumnNames names;
  for (const auto& [letters, name] : p.column_names) names.emplace(letters, name);
  Json differences = Json::array();
  for (const report::FlaggedStep& d : p.differences) {
    differences.push_back(difference_json(d, names, options));
  }
  Json j{{"left", sheet_json(p.left)},
         {"right", sheet_json(p.right)},
         {"rows", {{"left", p.left_rows}, {"right", p.right_rows}}},
         {"steps", p.steps},
         {"equal", p.equal},
         {"changed", p.changed},
         {"left_only", p.left_only},
         {"right_only", p.right_only},
         {"flagged", p.flagged}};
  // Only where formula cells compared as empty for want of a stored value.
  if (p.uncalculated_left > 0 || p.uncalculated_right > 0) {
    j["uncalculated_formulas"] = {{"left", p.uncalculated_left}, {"right", p.uncalculated_right}};
  }
  // Header rows and keys.
  if (options.keyed()) j["moved"] = p.moved;
  if (options.header_rows > 0) {
    Json names = Json::object();
    for (const auto& [letters, name] : p.column_names) names[letters] = name;
    j["column_names"] = std::move(names);
  }
  if (options.match_columns) {
    auto one_sided = [](const std::vector<std::pair<std::string, std::string>>& columns) {
      Json list = Json::array();
      for (const auto& [letters, name] : columns) {
        list.push_back({{"column", letters}, {"name", name}});
      }
      return list;
    };
    j["columns_only_left"] = one_sided(p.columns_only_left);
    j["columns_only_right"] = one_sided(p.columns_only_right);
  }
  j["differences"] = std::move(differences);
  return j;
}

Json head() {
  return Json{{"tool", std::string(report::toolname)}, {"version", std::string(report::version)}};
}

std::string text_of(const Json& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string run_summary_json(const job::RunResult& result, const RunSettings& settings) {
  if (result.failed()) return error_summary_json(result.text);
  Json j = head();
  // A run without a report (--no-report) has no path to give.
  j["report"] = result.text.empty() ? Json(nullptr) : Json(result.text);
  j["threshold"] = settings.threshold;
  j["target_columns"] = settings.target_columns;
  // Header rows and keys.
  if (settings.options.header_rows > 0) j["header_rows"] = settings.options.header_rows;
  if (settings.options.keyed()) j["key"] = settings.options.key_text;
  if (settings.options.match_columns) j["match_columns"] = true;
  Json pairs = Json::array();
  for (const report::PairSummary& p : result.pairs) pairs.push_back(pair_json(p, settings.options));
  j["pairs"] = std::move(pairs);
  return text_of(j);
}

std::string error_summary_json(std::string_view error) {
  Json j = head();
  j["error"] = std::string(error);
  return text_of(j);
}

}  // namespace app
