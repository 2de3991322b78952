#include "xlsx/read/csv_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "xlsx/model/error.h"
#include "xlsx/model/utf8.h"
#include "xlsx/read/reader_values.h"

namespace xlsx {
namespace {

constexpr int max_rows = 1048576;
constexpr int max_columns = 16384;
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
// What a file that is not well-formed UTF-8 is taken to be: spreadsheet applications in Japan
// write CSV files in it.
constexpr const char* fallback_encoding = "CP932";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The 1-based line of byte `offset`, for messages: lines end with LF, CRLF or CR.
long line_of(std::string_view bytes, std::size_t offset) {
  long line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

Error error_at(const std::filesystem::path& name, long line, const std::string& what) {
  return Error(name.string() + ": line " + std::to_string(line) + ": " + what);
}

std::string to_utf8(std::string_view bytes, const std::string& encoding,
                    const std::filesystem::path& name) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw Error(name.string() + ": unknown encoding " + encoding);
  }
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* put = out.data();
  std::size_t out_left = out.size();
  const std::size_t status = iconv(cd, &in, &in_left, &put, &out_left);
  const int failure = errno;
  iconv_close(cd);
  if (status == static_cast<std::size_t>(-1)) {
    const std::size_t at = bytes.size() - in_left;
    const std::string what =
        failure == EINVAL ? "the file ends inside a character" : "bytes that are not " + encoding;
    throw error_at(name, line_of(bytes, at), what);
  }
  out.resize(out.size() - out_left);
  return out;
}

// The file's text in UTF-8, without a byte order mark.
std::string decoded_text(std::string_view bytes, const std::string& encoding,
                         const std::filesystem::path& name) {
  std::string text;
  if (encoding.empty()) {
    if (bytes.starts_with(utf8_bom) || is_valid_utf8(bytes)) {
      text = std::string(bytes);
      if (!is_valid_utf8(text)) {
        // A byte order mark says UTF-8; the first line that is not says where it goes wrong.
        std::size_t start = 0;
        while (start < text.size()) {
          const std::size_t end = std::min(text.find('\n', start), text.size());
          if (!is_valid_utf8(std::string_view(text).substr(start, end - start))) {
            throw error_at(name, line_of(bytes, start), "bytes that are not UTF-8");
          }
          start = end + 1;
        }
      }
    } else {
      text = to_utf8(bytes, fallback_encoding, name);
    }
  } else {
    text = to_utf8(bytes, encoding, name);
  }
  if (std::string_view(text).starts_with(utf8_bom)) text.erase(0, utf8_bom.size());
  return text;
}

// Whether `field` is written as a plain decimal number: a sign, digits, a point with digits on
// at least one side, an exponent.
bool is_plain_number(std::string_view field) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
    return i - from;
  };
  if (i < field.size() && field[i] == '-') ++i;
  std::size_t mantissa = digits();
  if (i < field.size() && field[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == field.size();
}

// As spreadsheet applications open such files, a quoted number is a number too.
CellValue field_value(const std::string& field) {
  if (field.empty()) return {};
  if (is_plain_number(field)) {
    if (std::optional<CellValue> number = parse_cell_number(field)) return *number;
  }
  return Text(field);
}

}  // namespace

bool is_delimited_text_path(const std::filesystem::path& path) {
  const std::string ext = lower(path.extension().string());
  return ext == ".csv" || ext == ".tsv";
}

Workbook read_csv_from_memory(std::string_view bytes, const std::filesystem::path& name,
                              const std::string& encoding, char delimiter) {
  const std::string text = decoded_text(bytes, encoding, name);
  Workbook book;
  Worksheet& ws = book.add_sheet(name.stem().string());

  Row row;
  std::string field;
  bool quoted = false;  // the field began with a quote
  long line = 1;
  long record_line = 1;
  auto end_field = [&] {
    const int col = static_cast<int>(row.cells.size()) + 1;
    if (col > max_columns) throw error_at(name, record_line, "more than 16384 fields");
    Cell& cell = row.cells.emplace_back();
    cell.col = col;
    cell.value = field_value(field);
    field.clear();
    quoted = false;
  };
  int record = 1;
  auto end_record = [&] {
    end_field();
    if (record > max_rows) throw error_at(name, record_line, "more than 1048576 records");
    std::erase_if(row.cells, [](const Cell& c) { return !has_value(c.value); });
    row.index = record++;
    // An empty record is an empty row: the sheet stores nothing for it.
    if (!row.cells.empty()) ws.add_row(std::move(row));
    row = Row();
    record_line = line;
  };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (field.empty() && !quoted && c == '"') {
      // A quoted field runs to the quote that no other quote follows.
      quoted = true;
      const long opened = line;
      ++i;
      for (;;) {
        if (i >= n) throw error_at(name, opened, "a quoted field that never ends");
        const char q = text[i++];
        if (q == '"') {
          if (i < n && text[i] == '"') {
            field += '"';
            ++i;
            continue;
          }
          break;
        }
        if (q == '\n' || (q == '\r' && (i >= n || text[i] != '\n'))) ++line;
        field += q;
      }
      // Whatever follows the closing quote up to the delimiter belongs to the field.
      continue;
    }
    ++i;
    if (c == delimiter) {
      end_field();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i < n && text[i] == '\n') ++i;
      ++line;
      end_record();
    } else {
      field += c;
    }
  }
  // A last record without a line break at its end.
  if (!field.empty() || quoted || !row.cells.empty()) end_record();
  return book;
}

Workbook read_csv_workbook(const std::filesystem::path& path, const CsvOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path.string() + ": cannot open: " + std::strerror(errno));
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw Error(path.string() + ": cannot read: " + std::strerror(errno));
  char delimiter = options.delimiter;
  if (delimiter == 0) delimiter = lower(path.extension().string()) == ".tsv" ? '\t' : ',';
  return read_csv_from_memory(bytes, path, options.encoding, delimiter);
}

}  // namespace xlsx
