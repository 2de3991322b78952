#include "app/run_summary_json.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/constants.h"
#include "xlsx/model/parallel_parts.h"
#include "xlsx/model/utf8.h"

namespace app {
namespace {

// Keys in the order the schema lists them, which keeps the output readable.
using Json = nlohmann::ordered_json;

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later; the last return only covers values outside the enum.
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

Json sheet_json(const report::SheetName& s) { return Json{{"book", s.book}, {"sheet", s.sheet}}; }

using ColumnNames = std::unordered_map<std::string_view, std::string_view>;

// Below this many flagged steps a thread of its own for laying them out costs more than it saves.
constexpr std::size_t kDifferencesPerThread = 256;
constexpr std::size_t kDifferenceThreadsMost = 8;

// A text form as the summary shows it: cut after shown_text_characters characters, the cut
// marked with "…"; the full length in characters (an ill-formed byte counting as one), or 0 when
// nothing was cut.
struct ShownText {
  std::string shown;
  std::size_t length = 0;
};
ShownText shown_text(std::string_view text) {
  std::size_t pos = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < shown_text_characters) {
    xlsx::next_code_point(text, pos);
    ++n;
  }
  if (pos == text.size()) return {std::string(text), 0};
  const std::size_t cut = pos;
  while (pos < text.size()) {
    xlsx::next_code_point(text, pos);
    ++n;
  }
  return {std::string(text.substr(0, cut)) + "\u2026", n};
}

// The shown form of the last long text met, by its storage: cells of many rows that show one
// long text share it, and it is measured once.
class ShownTexts {
 public:
  // The text as shown and its full length (0 when shown whole), valid until the next call.
  std::pair<std::string_view, std::size_t> of(const xlsx::Text& text) {
    if (text.size() <= shown_text_characters) return {text.view(), 0};
    if (text.storage() != last_storage_) {
      last_ = shown_text(text.view());
      last_storage_ = text.storage();
    }
    return {last_.shown, last_.length};
  }

 private:
  const void* last_storage_ = nullptr;
  ShownText last_;
};

std::string dumped(const Json& j) {
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Text laid out as the dump of a value nested `indent` spaces deep, written straight into a
// buffer: a summary of many flagged steps is mostly these, and building each step as a JSON
// value first would take several times as long.
class StepText {
 public:
  explicit StepText(std::string& out) : out_(out) {}

  // A string as the dump writes it: the two-character escapes, other control characters as
  // \u00xx, everything else as it is. A text that is not valid UTF-8 is left to the dump, which
  // puts U+FFFD in place of what does not decode.
  void string(std::string_view text) {
    bool ascii = true, plain_text = true;
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      ascii = ascii && u < 0x80;
      plain_text = plain_text && u >= 0x20 && u != '"' && u != '\\';
    }
    if (!ascii && !xlsx::is_valid_utf8(text)) {
      out_ += dumped(Json(std::string(text)));
      return;
    }
    out_ += '"';
    if (plain_text) {
      out_ += text;
      out_ += '"';
      return;
    }
    std::size_t plain = 0;  // the start of the run not yet copied
    for (std::size_t k = 0; k < text.size(); ++k) {
      const auto c = static_cast<unsigned char>(text[k]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(text, plain, k - plain);
      plain = k + 1;
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default: {
          static constexpr char hex[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += hex[c >> 4];
          out_ += hex[c & 0xF];
        }
      }
    }
    out_.append(text, plain, text.size() - plain);
    out_ += '"';
  }
  void null() { out_ += "null"; }
  void boolean(bool b) { out_ += b ? "true" : "false"; }
  template <class Integer>
  void integer(Integer n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, static_cast<std::size_t>(end - digits));
  }
  void value(const Json& j) { out_ += dumped(j); }

  // An object or array member by member: open, then key() or element() before each member's
  // value, then close.
  void open(char bracket) {
    out_ += bracket;
    first_.push_back(true);
  }
  // Goes on inside an object or array whose bracket another text wrote: `first` when no member
  // came before.
  void inside(bool first) { first_.push_back(first); }
  // The members of the innermost object or array were written by other texts.
  void filled() { first_.back() = false; }
  // A key of the summary's own, which needs no escapes.
  void key(std::string_view name) {
    element();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
  }
  void element() {
    out_ += first_.back() ? "\n" : ",\n";
    first_.back() = false;
    out_.append(indent_ + 2 * first_.size(), ' ');
  }
  void close(char bracket) {
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) {
      out_ += '\n';
      out_.append(indent_ + 2 * first_.size(), ' ');
    }
    out_ += bracket;
  }
  void set_indent(std::size_t indent) { indent_ = indent; }

 private:
  std::string& out_;
  std::size_t indent_ = 0;
  std::vector<bool> first_;  // per open object or array: no member yet
};

void put_name(StepText& t, const ColumnNames& names, const std::string& column) {
  const auto found = names.find(column);
  if (found != names.end()) {
    t.string(found->second);
  } else {
    t.null();
  }
}

// One flagged step, nested as deep as the text's indent says. The keys header rows and key
// columns add appear only in a summary of a run that set them.
void put_difference(StepText& t, const report::FlaggedStep& d, const ColumnNames& names,
                    const matching::CompareOptions& options, ShownTexts (&shown)[2]) {
  t.open('{');
  t.key("step");
  t.integer(d.step);
  t.key("kind");
  t.string(kind_name(d.kind));
  for (const auto& [name, row] : {std::pair{"left_row", d.left_row}, {"right_row", d.right_row}}) {
    t.key(name);
    if (row > 0) {
      t.integer(row);
    } else {
      t.null();
    }
  }
  t.key("ratio");
  if (d.ratio) {
    t.value(Json(*d.ratio));
  } else {
    t.null();
  }
  t.key("columns");
  t.open('[');
  for (const report::CellDifference& c : d.cells) {
    t.element();
    // Matched columns are named by their header text and the letters of both sheets.
    if (options.match_columns) {
      t.open('{');
      t.key("name");
      put_name(t, names, c.column);
      t.key("left");
      t.string(c.column);
      t.key("right");
      t.string(c.right_column);
      t.close('}');
    } else {
      t.string(c.column);
    }
  }
  t.close(']');
  t.key("cells");
  t.open('[');
  for (const report::CellDifference& c : d.cells) {
    t.element();
    t.open('{');
    t.key("column");
    t.string(c.column);
    if (options.match_columns) {
      t.key("right_column");
      t.string(c.right_column);
    }
    std::size_t lengths[2] = {0, 0};
    const std::optional<xlsx::Text>* sides[2] = {&c.left, &c.right};
    for (int s = 0; s < 2; ++s) {
      t.key(s == 0 ? "left" : "right");
      if (*sides[s]) {
        const auto [text, length] = shown[s].of(**sides[s]);
        t.string(text);
        lengths[s] = length;
      } else {
        t.null();
      }
    }
    if (options.header_rows > 0) {
      t.key("name");
      put_name(t, names, c.column);
    }
    // Only for a text that was cut.
    if (lengths[0] > 0) {
      t.key("left_length");
      t.integer(lengths[0]);
    }
    if (lengths[1] > 0) {
      t.key("right_length");
      t.integer(lengths[1]);
    }
    t.close('}');
  }
  t.close(']');
  if (d.moved) {
    t.key("moved");
    t.boolean(true);
  }
  t.close('}');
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
  std::string text;
  StepText steps(text);
  steps.set_indent(j.inner());
  steps.open('[');
  const std::vector<report::FlaggedStep>& all = p.differences;
  const std::size_t threads =
      all.size() < 2 * kDifferencesPerThread
          ? 1
          : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kDifferenceThreadsMost);
  // The flagged steps are laid out a round at a time, many of them on several threads, each
  // thread's share of a round written after the shares before it: the same text, never whole in
  // memory.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
  std::vector<std::string> shares(threads);
  struct Shown {
    ShownTexts sides[2];  // left, right
  };
  std::vector<Shown> shown(threads);
  const std::size_t round = threads * kDifferencesPerThread;
  for (std::size_t from = 0; from < all.size(); from += round) {
    const std::size_t to = std::min(all.size(), from + round);
    xlsx::for_each_part(threads, [&](std::size_t t) {
      std::string& share = shares[t];
      share.clear();
      StepText part(share);
      part.set_indent(j.inner());
      const std::size_t lo = from + (to - from) * t / threads;
      const std::size_t hi = from + (to - from) * (t + 1) / threads;
      part.inside(lo == 0);
      for (std::size_t k = lo; k < hi; ++k) {
        part.element();
        put_difference(part, all[k], names, options, shown[t].sides);
      }
    });
    for (const std::string& share : shares) {
      out.write(share.data(), static_cast<std::streamsize>(share.size()));
    }
  }
  if (!all.empty()) steps.filled();
  steps.close(']');
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  j.close();
}

Json head() {
  return Json{{"tool", std::string(report::toolname)}, {"version", std::string(report::version)}};
}

std::string text_of(const Json& j) {
  // Two-space indent, with non-ASCII text left as it is rather than escaped. The library's default
  // error handler would throw on invalid UTF-8.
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
