#include "app/run_summary_json.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "report/constants.h"
#include "xlsx/model/utf8.h"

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

// A text form as the summary shows it: cut after shown_text_characters characters, the cut
// marked with "…"; the full length in characters (an ill-formed byte counting as one), or 0 when
// nothing was cut.
struct ShownText {
  Json shown;
  std::size_t length = 0;
};
ShownText shown_text(std::string_view text) {
  std::size_t pos = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < shown_text_characters) {
    xlsx::next_code_point(text, pos);
    ++n;
  }
  if (pos == text.size()) return {Json(std::string(text)), 0};
  const std::size_t cut = pos;
  while (pos < text.size()) {
    xlsx::next_code_point(text, pos);
    ++n;
  }
  return {Json(std::string(text.substr(0, cut)) + "\u2026"), n};
}

// The shown form of the last long text met, by its storage: cells of many rows that show one
// long text share it, and it is measured once.
class ShownTexts {
 public:
  ShownText of(const xlsx::Text& text) {
    if (text.size() <= shown_text_characters) return {Json(text.str()), 0};
    if (text.storage() != last_storage_) {
      last_ = shown_text(text.view());
      last_storage_ = text.storage();
    }
    return last_;
  }

 private:
  const void* last_storage_ = nullptr;
  ShownText last_;
};

// The keys header rows and key columns add appear only in a summary of a run that set them.
Json difference_json(const report::FlaggedStep& d, const ColumnNames& names,
                     const matching::CompareOptions& options, ShownTexts (&shown)[2]) {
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
    std::size_t lengths[2] = {0, 0};
    const std::optional<xlsx::Text>* sides[2] = {&c.left, &c.right};
    for (int s = 0; s < 2; ++s) {
      Json value(nullptr);
      if (*sides[s]) {
        ShownText t = shown[s].of(**sides[s]);
        value = std::move(t.shown);
        lengths[s] = t.length;
      }
      cell[s == 0 ? "left" : "right"] = std::move(value);
    }
    if (options.header_rows > 0) cell["name"] = name_of(names, c.column);
    // Only for a text that was cut.
    if (lengths[0] > 0) cell["left_length"] = lengths[0];
    if (lengths[1] > 0) cell["right_length"] = lengths[1];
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

std::string dumped(const Json& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// `text` (a dump) with every line after the first indented by `indent` more spaces: the dump of a
// value nested that deep. A dump has line breaks only between its elements, never in a string.
void put_indented(std::ostream& out, const std::string& text, std::size_t indent) {
  const std::string spaces(indent, ' ');
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
    out << spaces;
    from = at + 1;
  }
  out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

// An object or array written member by member at nesting `indent` (in spaces), laid out as the
// whole value's dump would be.
class Members {
 public:
  Members(std::ostream& out, std::size_t indent, char open, char close)
      : out_(out), indent_(indent), close_(close) {
    out_ << open;
  }
  // The next member of an object: its key, then `value`.
  void member(std::string_view key, const Json& value) {
    key_of_next(key);
    put_indented(out_, dumped(value), indent_ + 2);
  }
  // The next member's key; its value the caller writes at nesting inner().
  void key_of_next(std::string_view key) {
    next();
    out_ << dumped(Json(std::string(key))) << ": ";
  }
  // The next element of an array.
  void element(const Json& value) {
    next();
    put_indented(out_, dumped(value), indent_ + 2);
  }
  // Starts the next element of an array, which the caller writes at nesting inner().
  void next() {
    out_ << (empty_ ? "\n" : ",\n") << std::string(indent_ + 2, ' ');
    empty_ = false;
  }
  std::size_t inner() const { return indent_ + 2; }
  void close() {
    if (!empty_) out_ << '\n' << std::string(indent_, ' ');
    out_ << close_;
  }

 private:
  std::ostream& out_;
  std::size_t indent_;
  char close_;
  bool empty_ = true;
};

void put_pair(std::ostream& out, std::size_t indent, const report::PairSummary& p,
              const matching::CompareOptions& options) {
  ColumnNames names;
  for (const auto& [letters, name] : p.column_names) names.emplace(letters, name);
  Members j(out, indent, '{', '}');
  j.member("left", sheet_json(p.left));
  j.member("right", sheet_json(p.right));
  j.member("rows", {{"left", p.left_rows}, {"right", p.right_rows}});
  j.member("steps", p.steps);
  j.member("equal", p.equal);
  j.member("changed", p.changed);
  j.member("left_only", p.left_only);
  j.member("right_only", p.right_only);
  j.member("flagged", p.flagged);
  // Only where formula cells compared as empty for want of a stored value.
  if (p.uncalculated_left > 0 || p.uncalculated_right > 0) {
    j.member("uncalculated_formulas",
             {{"left", p.uncalculated_left}, {"right", p.uncalculated_right}});
  }
  // Header rows and keys.
  if (options.keyed()) j.member("moved", p.moved);
  if (options.header_rows > 0) {
    Json column_names = Json::object();
    for (const auto& [letters, name] : p.column_names) column_names[letters] = name;
    j.member("column_names", column_names);
  }
  if (options.match_columns) {
    auto one_sided = [](const std::vector<std::pair<std::string, std::string>>& columns) {
      Json list = Json::array();
      for (const auto& [letters, name] : columns) {
        list.push_back({{"column", letters}, {"name", name}});
      }
      return list;
    };
    j.member("columns_only_left", one_sided(p.columns_only_left));
    j.member("columns_only_right", one_sided(p.columns_only_right));
  }
  // A flagged step at a time: the summary is never whole in memory.
  j.key_of_next("differences");
  Members differences(out, j.inner(), '[', ']');
  ShownTexts shown[2];  // left, right
  for (const report::FlaggedStep& d : p.differences) {
    differences.element(difference_json(d, names, options, shown));
  }
  differences.close();
  j.close();
}

Json head() {
  return Json{{"tool", std::string(report::toolname)}, {"version", std::string(report::version)}};
}

std::string text_of(const Json& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

void write_run_summary_json(std::ostream& out, const job::RunResult& result,
                            const RunSettings& settings) {
  if (result.failed()) {
    out << error_summary_json(result.text);
    return;
  }
  Members j(out, 0, '{', '}');
  const Json tool = head();
  for (const auto& [key, value] : tool.items()) j.member(key, value);
  // A run without a report (--no-report) has no path to give.
  j.member("report", result.text.empty() ? Json(nullptr) : Json(result.text));
  j.member("threshold", settings.threshold);
  j.member("target_columns", settings.target_columns);
  // Header rows and keys.
  if (settings.options.header_rows > 0) j.member("header_rows", settings.options.header_rows);
  if (settings.options.keyed()) j.member("key", settings.options.key_text);
  if (settings.options.match_columns) j.member("match_columns", true);
  j.key_of_next("pairs");
  Members pairs(out, j.inner(), '[', ']');
  for (const report::PairSummary& p : result.pairs) {
    pairs.next();
    put_pair(out, pairs.inner(), p, settings.options);
  }
  pairs.close();
  j.close();
  out << '\n';
}

std::string run_summary_json(const job::RunResult& result, const RunSettings& settings) {
  std::ostringstream out;
  write_run_summary_json(out, result, settings);
  return std::move(out).str();
}

std::string error_summary_json(std::string_view error) {
  Json j = head();
  j["error"] = std::string(error);
  return text_of(j);
}

}  // namespace app
