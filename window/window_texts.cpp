/*
 * Turns values into the texts a window shows or suggests, and reads a typed threshold back into a
 * number. The functions work only on their arguments and keep no state, except for one constant
 * list built on first use. Threshold parsing and line folding share the same trimming, so both
 * treat the same characters as blank.
 */
#include "window/window_texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "report/constants.h"

namespace window {

const std::vector<std::string>& threshold_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> list;
    // Gives 19 entries from "0.10" to "1.00"; i = 3 makes 15 hundredths, printed as "0.15".
    for (int i = 2; i <= 20; ++i) {
      // Whole hundredths, so the list never depends on how 0.05 * i rounds in binary.
      const int hundredths = 5 * i;
      char text[16];
      std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
      list.emplace_back(text);
    }
    return list;
  }();
  return texts;
}

std::string suggested_file_name(const std::tm& local_time, std::string_view threshold_text) {
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &local_time);
  std::string name(stamp, length);
  name += "_";
  name += report::toolname;
  name += "_t";
  // Goes in exactly as passed, so "0.5" and "0.50" give different names.
  name += threshold_text;
  name += "_result.xlsx";
  return name;
}

std::string flagged_rows_text(const std::vector<report::PairSummary>& pairs) {
  if (pairs.empty()) return {};
  std::string text = "x の付いた行:";
  // A single pair needs no sheet name; several get a line each, labelled with the left sheet.
  if (pairs.size() == 1) return text + " " + std::to_string(pairs.front().flagged) + " 行";
  for (const report::PairSummary& pair : pairs) {
    text += "\n" + pair.left.sheet + ": " + std::to_string(pair.flagged) + " 行";
  }
  return text;
}

std::string result_message(std::string_view result, std::string_view left, std::string_view right) {
  std::string message(result);
  if (result.find("e:") != std::string_view::npos) {
    message += ", ";
    message += left;
    message += ", ";
    message += right;
  } else {
    message += " に保存しました";
  }
  return message;
}

namespace {

// Matches ASCII blanks only, so the bytes of multibyte UTF-8 characters stay intact.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> parse_threshold(std::string_view text) {
  text = trim(text);
  // from_chars takes a minus sign but not a plus sign.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The end check rejects leftovers as in "0.5x"; from_chars accepts "inf" and "nan", hence
  // isfinite.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Folds each inner run of blanks into one space: "a:\n  b" becomes "a: b".
std::string one_line(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : trim(text)) {
    if (is_blank(c)) {
      if (line.back() != ' ') line += ' ';  // trimmed: the line is never empty here
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace window
