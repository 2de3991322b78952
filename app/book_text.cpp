#include "app/book_text.h"

#include <exception>
#include <iostream>
#include <thread>

#include "matching/text_form.h"
#include "report/constants.h"
#include "xlsx/read/reader.h"

namespace app {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";
// The lines of a sheet go out in pieces of about this size.
constexpr std::size_t flush_bytes = 1 << 20;

void append_row(std::string& line, const xlsx::Row& row) {
  int col = 1;
  std::string text;
  for (const xlsx::Cell& cell : row.cells) {
    if (!xlsx::has_value(cell.value)) continue;  // a styled cell without a value is empty
    for (; col < cell.col; ++col) line += '\t';
    text.clear();
    matching::append_text_form(text, cell.value);
    append_escaped_cell(line, text, cell.col == 1);
  }
}

}  // namespace

void append_escaped_cell(std::string& out, std::string_view text, bool first) {
  if (first && text.starts_with('[')) out += '\\';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += hex_digits[byte >> 4];
          out += hex_digits[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

void write_book_text(const xlsx::Workbook& book, std::ostream& out) {
  std::string lines;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const xlsx::Worksheet& ws = book.sheet(i);
    lines += '[';
    append_escaped_cell(lines, ws.title(), false);
    lines += "]\n";
    int next = 1;
    for (const xlsx::Row& row : ws.rows()) {
      for (; next < row.index; ++next) lines += '\n';
      append_row(lines, row);
      lines += '\n';
      next = row.index + 1;
      if (lines.size() >= flush_bytes) {
        out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
      }
    }
  }
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  out.flush();
}

int book_text_main(const std::string& path) {
  constexpr int trouble_status = 2;
  try {
    xlsx::Workbook book = xlsx::read_workbook(path);
    std::ios::sync_with_stdio(false);
    write_book_text(book, std::cout);
    if (!std::cout) {
      std::cerr << report::toolname << ": cannot write the text of " << path << '\n';
      return trouble_status;
    }
    // Freeing the cells one by one takes a while: a thread of its own does it, and a process that
    // ends first leaves the memory to the system.
    std::thread([done = std::move(book)]() mutable { done = xlsx::Workbook(); }).detach();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << report::toolname << ": " << e.what() << '\n';
    return trouble_status;
  }
}

}  // namespace app
