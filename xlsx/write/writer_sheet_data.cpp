#include "xlsx/write/writer_sheet_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"
#include "xlsx/model/serial_date.h"
#include "xlsx/write/ordered_blocks.h"
#include "xlsx/write/streamed_rows.h"
#include "xlsx/write/writable_checks.h"
#include "xlsx/write/writer_table.h"

namespace xlsx {
namespace {

constexpr std::uint64_t kProgressStep = 1 << 16;

// Names of the header cells of the sheet's tables, by row and column.
using HeaderNames = std::map<int, std::map<int, std::string>>;

HeaderNames header_names(const Worksheet& ws) {
  HeaderNames out;
  for (const Table& t : ws.tables()) {
    const CellRange r = *parse_range(t.ref);
    std::vector<std::string> names = table_column_names(ws, t, r);
    for (int c = r.first_col; c <= r.last_col; ++c) {
      out[r.first_row][c] = std::move(names[static_cast<std::size_t>(c - r.first_col)]);
    }
  }
  return out;
}

DateKind date_kind(const CellValue& v) {
  return xlsx::visit(overloaded{[](const DateTime&) { return DateKind::date_time; },
                                [](const Date&) { return DateKind::date; },
                                [](const Time&) { return DateKind::time; },
                                [](const Duration&) { return DateKind::duration; },
                                [](const auto&) { return DateKind::none; }},
                     v);
}

// Whether a cell is written at all: a cell without value or style says nothing.
bool is_written(const Cell& c) { return has_value(c.value) || c.style != 0; }

// Visits a row's stored cells and, on a table's header row, the header cells (a name given as
// text, keeping the style of a stored cell in its place), in column order.
template <class OnCell, class OnHeader>
void for_each_cell(const Row& row, const std::map<int, std::string>* headers, OnCell&& on_cell,
                   OnHeader&& on_header) {
  if (headers == nullptr) {
    for (const Cell& c : row.cells) on_cell(c);
    return;
  }
  auto h = headers->begin();
  auto c = row.cells.begin();
  while (h != headers->end() || c != row.cells.end()) {
    if (h != headers->end() && (c == row.cells.end() || h->first <= c->col)) {
      const bool same = c != row.cells.end() && c->col == h->first;
      on_header(h->first, h->second, same ? c->style : 0);
      if (same) ++c;
      ++h;
    } else {
      on_cell(*c);
      ++c;
    }
  }
}

// The rows of one block of the sheet, with what the ordered pass settled for them: for every
// written cell its cell format and, for a text, its shared-string index, in cell order.
struct RowBlock {
  std::size_t first = 0, last = 0;  // stored rows [first, last) of the sheet; unused for a batch
  std::vector<std::uint32_t> codes;
  std::uint64_t cells = 0;  // cells written
};

// The ordered pass over one row: numbers its formats and texts by first use.
void settle_row(const Row& row, const std::map<int, std::string>* headers, SheetWriteContext& ctx,
                RowBlock& block) {
  for_each_cell(
      row, headers,
      [&](const Cell& c) {
        if (!is_written(c)) return;
        const DateKind kind = date_kind(c.value);
        block.codes.push_back(kind == DateKind::none ? ctx.styles.xf(c.style)
                                                     : ctx.styles.xf(c.style, kind));
        if (const Text* text = xlsx::get_if<Text>(&c.value)) {
          block.codes.push_back(ctx.strings.index(*text));
        }
        ++block.cells;
      },
      [&](int, const std::string& name, std::uint32_t style) {
        block.codes.push_back(ctx.styles.xf(style));
        block.codes.push_back(ctx.strings.index_copy(name));
      });
}

// Writes the XML of a block's rows from the cells and the codes the ordered pass settled; it
// touches nothing shared, so blocks are written side by side.
class BlockWriter {
 public:
  BlockWriter(std::string& out, const RowBlock& block, bool date1904)
      : buf_(out), code_(block.codes.data()), date1904_(date1904) {}

  void row(const Row& row, const std::map<int, std::string>* headers) {
    const std::size_t mark = buf_.size();
    row_text_.clear();
    append_int(row_text_, row.index);
    buf_ += "<row r=\"";
    buf_ += row_text_;
    buf_ += '"';
    if (row.height) {
      buf_ += " ht=\"";
      append_double(buf_, *row.height);
      buf_ += "\" customHeight=\"1\"";
    }
    buf_ += '>';
    bool wrote = row.height.has_value();
    for_each_cell(
        row, headers,
        [&](const Cell& c) {
          if (!is_written(c)) return;
          cell(c.col, c.value);
          wrote = true;
        },
        [&](int col, const std::string&, std::uint32_t) {
          header(col);
          wrote = true;
        });
    if (!wrote) {
      buf_.resize(mark);  // a row of cells without value or style says nothing
      return;
    }
    buf_ += "</row>";
  }

 private:
  void start_cell(int col) {
    buf_ += "<c r=\"";
    buf_ += column(col);
    buf_ += row_text_;
    buf_ += '"';
    if (const std::uint32_t xf = *code_++; xf != 0) {
      buf_ += " s=\"";
      append_int(buf_, xf);
      buf_ += '"';
    }
  }

  void cell(int col, const CellValue& v) {
    start_cell(col);
    xlsx::visit(overloaded{
                    [&](std::monostate) { buf_ += "/>"; },
                    [&](const Text&) { shared_string(); },
                    [&](std::int64_t i) {
                      buf_ += "><v>";
                      append_int(buf_, i);
                      buf_ += "</v></c>";
                    },
                    [&](double d) { number(d); },
                    [&](bool b) { buf_ += b ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>"; },
                    [&](const DateTime& d) { number(date_time_to_serial(d, date1904_)); },
                    [&](const Date& d) { number(date_to_serial(d, date1904_)); },
                    [&](const Time& t) { number(time_to_serial(t)); },
                    [&](const Duration& d) { number(duration_to_serial(d)); },
                    [&](const ErrorCode& e) {
                      buf_ += " t=\"e\"><v>";
                      append_text(buf_, e.code);
                      buf_ += "</v></c>";
                    },
                    [&](const Formula& f) { formula(f); },
                },
                v);
  }

  // A header cell of a table: its name as text, keeping the cell's style.
  void header(int col) {
    start_cell(col);
    shared_string();
  }

  void shared_string() {
    buf_ += " t=\"s\"><v>";
    append_int(buf_, *code_++);
    buf_ += "</v></c>";
  }

  // A number; one that is not finite is no number in a sheet and is written as #NUM!.
  void number(double d) {
    if (!std::isfinite(d)) {
      buf_ += " t=\"e\"><v>#NUM!</v></c>";
      return;
    }
    buf_ += "><v>";
    append_double(buf_, d);
    buf_ += "</v></c>";
  }

  // A formula, with its cached value when it has one: a text (type str), a number, or #NUM!
  // for a number that is not finite.
  void formula(const Formula& formula) {
    std::string_view f = formula.text();
    if (!f.empty() && f.front() == '=') f.remove_prefix(1);
    const FormulaResult* cached = formula.cached();
    const std::string* text = cached != nullptr ? std::get_if<std::string>(cached) : nullptr;
    const double* number = cached != nullptr ? std::get_if<double>(cached) : nullptr;
    if (text != nullptr) buf_ += " t=\"str\"";
    if (number != nullptr && !std::isfinite(*number)) buf_ += " t=\"e\"";
    buf_ += "><f>";
    append_text(buf_, f);
    buf_ += "</f>";
    if (text != nullptr) {
      buf_ += "<v>";
      append_text(buf_, std::string_view(*text).substr(0, cell_text_length(*text)));
      buf_ += "</v>";
    } else if (number != nullptr) {
      buf_ += "<v>";
      if (std::isfinite(*number)) {
        append_double(buf_, *number);
      } else {
        buf_ += "#NUM!";
      }
      buf_ += "</v>";
    }
    buf_ += "</c>";
  }

  const std::string& column(int col) {
    const auto i = static_cast<std::size_t>(col);
    if (i >= columns_.size()) columns_.resize(i + 1);
    if (columns_[i].empty()) columns_[i] = column_letters(col);
    return columns_[i];
  }

  std::string& buf_;
  const std::uint32_t* code_;
  bool date1904_;
  std::string row_text_;
  std::vector<std::string> columns_;
};

// About this many written cells make one block: enough to keep a worker busy for a while, few
// enough that the blocks in flight take little memory. A detail sheet's cell takes about 33 bytes
// of XML, so its block is about half a compression chunk; a block's buffer comes back for a
// later block. Blocks of a whole chunk raised a large comparison's peak by 3 %.
constexpr std::uint64_t kBlockCells = std::uint64_t{1} << 14;

}  // namespace

void write_sheet_data(XmlWriter& w, const Worksheet& ws, SheetWriteContext& ctx) {
  const HeaderNames headers = header_names(ws);
  std::vector<const Row*> rows;
  rows.reserve(ws.rows().size() + headers.size());
  for (const Row& r : ws.rows()) rows.push_back(&r);
  // Header rows the sheet does not store still get their names.
  std::vector<Row> header_rows;
  header_rows.reserve(headers.size());
  for (const auto& [index, names] : headers) {
    if (ws.find_row(index) == nullptr) {
      header_rows.push_back(Row{index, std::nullopt, {}});
    }
  }
  for (const Row& r : header_rows) rows.push_back(&r);
  auto by_index = [](const Row* a, const Row* b) { return a->index < b->index; };
  if (!std::is_sorted(rows.begin(), rows.end(), by_index)) {
    std::stable_sort(rows.begin(), rows.end(), by_index);
  }
  auto headers_of = [&headers](const Row& row) -> const std::map<int, std::string>* {
    const auto h = headers.find(row.index);
    return h == headers.end() ? nullptr : &h->second;
  };

  w.raw("<sheetData>");
  OrderedBlocks blocks([&w](std::string& text) { w.put(text); }, ctx.workers);
  std::uint64_t since_progress = 0;
  auto count = [&](const RowBlock& block) {
    since_progress += block.cells;
    if (ctx.progress && since_progress >= kProgressStep) {
      ctx.progress(since_progress);
      since_progress = 0;
    }
  };
  for (std::size_t next = 0; next < rows.size();) {
    auto block = std::make_shared<RowBlock>();
    block->first = next;
    while (next < rows.size() && block->cells < kBlockCells) {
      settle_row(*rows[next], headers_of(*rows[next]), ctx, *block);
      ++next;
    }
    block->last = next;
    blocks.add([block, &rows, &headers_of, date1904 = ctx.date1904](std::string& out) {
      BlockWriter writer(out, *block, date1904);
      for (std::size_t k = block->first; k < block->last; ++k) {
        writer.row(*rows[k], headers_of(*rows[k]));
      }
    });
    count(*block);
  }
  if (const RowStream* stream = ws.row_stream(); stream != nullptr && stream->size() > 0) {
    // Batches of about a block's cells; each becomes one block and is freed once written.
    const std::size_t per_row = std::max<std::uint64_t>(1, stream->cells() / stream->size());
    const std::size_t styles = ws.styles().size();
    StreamedRows made(*stream, std::max<std::size_t>(1, kBlockCells / per_row));
    int last_index = rows.empty() ? 0 : rows.back()->index;
    while (StreamedRows::Batch batch = made.next()) {
      auto block = std::make_shared<RowBlock>();
      for (const Row& row : *batch) {
        check_row_writable(ws, row, styles);
        if (row.index <= last_index) {
          throw Error("sheet '" + ws.title() + "': row " + std::to_string(row.index) +
                      " comes after row " + std::to_string(last_index));
        }
        last_index = row.index;
        settle_row(row, headers_of(row), ctx, *block);
      }
      blocks.add([block, batch, &headers_of, date1904 = ctx.date1904](std::string& out) {
        BlockWriter writer(out, *block, date1904);
        for (const Row& row : *batch) writer.row(row, headers_of(row));
      });
      count(*block);
    }
  }
  blocks.finish();
  if (ctx.progress && since_progress > 0) ctx.progress(since_progress);
  w.raw("</sheetData>");
}

}  // namespace xlsx
