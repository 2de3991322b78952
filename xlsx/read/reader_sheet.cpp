#include "xlsx/read/reader_sheet.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/model/serial_date.h"
#include "xlsx/model/thread_annotations.h"
#include "xlsx/read/plain_xml_scanner.h"
#include "xlsx/read/reader_pipe.h"
#include "xlsx/read/reader_values.h"
#include "xlsx/read/shared_formula.h"
#include "xlsx/read/xml_reader.h"

namespace xlsx {
namespace {

// What the t attribute says about a cell's value; a cell without the attribute is a number.
enum class CellType : std::uint8_t {
  number,
  shared,
  inline_text,
  formula_text,
  boolean,
  error,
  iso
};

// The second character is looked at only when the first one matches, so an empty name is not read
// past its end.
bool is_attr(const char* name, char c) { return name[0] == c && name[1] == '\0'; }

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(const SheetContext& context, const std::string& part, Worksheet& sheet)
      : ctx_(context), part_(part), sheet_(sheet) {}
  // A handler for a stretch of rows that starts inside the sheet data, `depth` elements down,
  // read into `sheet` of its own. It refuses what only the whole part reads right (a row
  // without its number, a column range) by throwing NotPlainXml.
  SheetHandler(const SheetContext& context, const std::string& part, Worksheet& sheet, int depth)
      : ctx_(context), part_(part), sheet_(sheet), depth_(depth), in_data_(true), stretch_(true) {
    rows_need_numbers_ = true;
  }
  void attach(const XmlReader* reader) { reader_ = reader; }
  // Between two rows of the sheet data, where the rows below may be read as stretches.
  bool between_rows() const { return in_data_ && !in_row_ && depth_ == 2; }
  int depth() const { return depth_; }
  // From here on a row without its number is refused (NotPlainXml): the rows before it may be
  // read elsewhere.
  void require_row_numbers() { rows_need_numbers_ = true; }

  // Takes the formula texts of a stretch that went on from where this handler stood, read by
  // `stretch` into `stretch_sheet`: a shared formula whose first cell this handler or an earlier
  // stretch read is shifted now, as reading on would have shifted it, and the stretch's first
  // cells become those that later rows shift. REQUIRES: the stretches in the part's order.
  void take_formulas(SheetHandler& stretch, Worksheet& stretch_sheet) {
    std::vector<FormulaText>& texts = stretch_sheet.formula_texts();
    for (const PendingFormula& p : stretch.pending_formulas_) {
      FormulaText& f = texts[p.index];
      const auto master = shared_formulas_.find(p.group);
      if (master == shared_formulas_.end()) continue;
      std::string text = shift_formula(master->second.text, f.row - master->second.row,
                                       f.col - master->second.col);
      if (text.empty()) continue;
      decode_xml_escapes(text);
      count_text(text.size() + 1);
      f.text = Text("=" + text);
    }
    // A cell whose shared formula has no first cell before it has no text, as when read on.
    for (FormulaText& f : texts) {
      if (!f.text.empty()) sheet_.formula_texts().push_back(std::move(f));
    }
    texts.clear();
    for (auto& [group, master] : stretch.shared_formulas_)
      shared_formulas_[group] = std::move(master);
  }

  void start(const XmlName& name, const XmlAttrs& attrs) override {
    // Counted before the namespace test, here and in end(), so that foreign elements keep the
    // depth balanced. The root is depth 1, sheetData 2, row 3, c 4, and v, is or f 5.
    ++depth_;
    if (name.ns != XmlNs::main) return;
    const std::string_view n = name.local;
    if (depth_ == 5 && in_cell_) {
      if (same_name(n, "v")) {
        in_v_ = true;
        has_v_ = true;
        text_.clear();
      } else if (same_name(n, "is")) {
        in_is_ = true;
        has_is_ = true;
        text_.clear();
      } else if (same_name(n, "f")) {
        has_f_ = true;
        // Without formula texts only has_f_ is kept, which is enough to count the formulas that
        // hold no value.
        if (ctx_.formula_texts) start_formula(attrs);
      }
    } else if (in_is_ && same_name(n, "t")) {
      // A t may sit directly in is or deeper inside a run, so it is matched without a depth test.
      in_t_ = phonetic_depth_ == 0;
    } else if (in_is_ && same_name(n, "rPh")) {
      ++phonetic_depth_;
    } else if (depth_ == 4 && same_name(n, "c") && in_row_) {
      start_cell(attrs);
    } else if (depth_ == 3 && same_name(n, "row") && in_data_) {
      start_row(attrs);
    } else if (depth_ == 2 && same_name(n, "sheetData")) {
      in_data_ = true;
    } else if (depth_ == 3 && same_name(n, "col")) {
      read_column(attrs);
    } else if (depth_ == 2 && same_name(n, "sheetFormatPr")) {
      if (const char* w = attrs.get("defaultColWidth")) {
        if (auto v = parse_real(w)) sheet_.set_default_column_width(*v);
      }
    }
  }

  void end(const XmlName& name) override {
    // The depth drops first, so the tests below use one less than start() does for the same
    // element: a c opens at 4 and closes at 3.
    --depth_;
    if (name.ns != XmlNs::main) return;
    const std::string_view n = name.local;
    if (depth_ == 4 && in_cell_) {
      if (same_name(n, "v")) in_v_ = false;
      if (same_name(n, "is")) in_is_ = false;
      if (same_name(n, "f")) in_f_ = false;
    } else if (in_is_ && same_name(n, "t")) {
      in_t_ = false;
    } else if (in_is_ && same_name(n, "rPh")) {
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (depth_ == 3 && same_name(n, "c") && in_cell_) {
      end_cell();
    } else if (depth_ == 2 && same_name(n, "row") && in_row_) {
      end_row();
    } else if (depth_ == 1 && same_name(n, "sheetData")) {
      in_data_ = false;
    }
  }

  void text(std::string_view data) override {
    if (in_v_ || (in_t_ && in_is_)) text_.append(data);
    if (in_f_) formula_.append(data);
  }

 public:
  // Where the texts met lately are kept while this reads: the reading thread's, which outlasts
  // the handler's stretch; nullptr for the handler's own.
  void use_recent_texts(TextPool::Recent* recent) { recent_texts_ = recent; }

  // Charges the text counted since the last charge; fails past the budget.
  void charge_text() {
    charged_ += uncharged_;
    const bool within = ctx_.text_budget.charge(uncharged_);
    uncharged_ = 0;
    if (!within) {
      // Past the budget is past it for the full parser too: no second reading.
      throw Error(ctx_.package.file() + ": " + part_ + ": the cells' texts come to more than " +
                  "the reader's limit of " + ctx_.text_budget.limit_text() +
                  " (a shared string counts once for every cell that shows it)");
    }
  }
  // Takes back the charges of an attempt that is abandoned for a second reading.
  void refund_text() {
    ctx_.text_budget.refund(charged_);
    charged_ = uncharged_ = 0;
  }

 private:
  // 1048576 bytes. What remains below a full step at the end of the part is charged by read_sheet.
  static constexpr std::size_t kChargeStep = 1 << 20;

  // Without the full parser attached, a fault hands the part over to it, which reports the fault
  // with its line.
  [[noreturn]] void fail(const std::string& message) const {
    if (reader_ == nullptr) throw NotPlainXml{};
    reader_->fail(message);
  }

  void start_row(const XmlAttrs& attrs) {
    in_row_ = true;
    row_.index = 0;
    row_.height.reset();
    row_.cells.clear();
    row_.cells.reserve(last_width_);
    unsorted_ = false;
    last_col_ = 0;
    for (const char** a = attrs.raw(); *a != nullptr; a += 2) {
      if (is_attr(a[0], 'r')) {
        auto r = parse_integer(a[1]);
        if (!r || *r < 1 || *r > kMaxRows) {
          fail(std::string("row number '") + a[1] + "' outside 1 to 1048576");
        }
        row_.index = static_cast<int>(*r);
      } else if (std::strcmp(a[0], "ht") == 0) {
        if (auto h = parse_real(a[1])) row_.height = *h;
      }
    }
    row_given_ = row_.index != 0;
    if (!row_given_ && rows_need_numbers_) throw NotPlainXml{};
    if (!row_given_) {
      if (last_row_ >= kMaxRows) fail("row beyond 1048576");
      row_.index = last_row_ + 1;
    }
  }

  void end_row() {
    in_row_ = false;
    if (unsorted_) {
      // Later cells of the same column replace earlier ones.
      std::stable_sort(row_.cells.begin(), row_.cells.end(),
                       [](const Cell& a, const Cell& b) { return a.col < b.col; });
      // The stable sort leaves equal columns in file order, so overwriting the last entry keeps
      // the latest cell: columns B, A, B become A, B with the content of the second B.
      std::vector<Cell> unique;
      unique.reserve(row_.cells.size());
      for (auto& c : row_.cells) {
        if (!unique.empty() && unique.back().col == c.col) {
          unique.back() = std::move(c);
        } else {
          unique.push_back(std::move(c));
        }
      }
      row_.cells = std::move(unique);
    }
    // Set before the early return, so that a row with nothing to store still counts when the next
    // row has no number.
    last_row_ = row_.index;
    last_width_ = row_.cells.size();
    if (row_.cells.empty() && !row_.height) return;
    // A row element repeated with the same number adds its cells to the row, as the
    // applications read it.
    if (sheet_.find_row(row_.index) != nullptr) {
      sheet_.merge_row(std::move(row_));
    } else {
      sheet_.add_row(std::move(row_));
    }
    row_ = Row{};
  }

  void start_cell(const XmlAttrs& attrs) {
    in_cell_ = true;
    // text_ still holds the characters of an earlier cell; these flags keep a cell without v or is
    // from reading them as its own.
    has_v_ = has_is_ = has_f_ = false;
    type_ = CellType::number;
    int col = 0;
    std::uint32_t format = 0;
    for (const char** a = attrs.raw(); *a != nullptr; a += 2) {
      const char* name = a[0];
      const char* value = a[1];
      if (is_attr(name, 'r')) {
        CellRef ref = parse_cell_ref_lenient(value);
        if (ref.col == 0) fail(std::string("cell reference '") + value + "' beyond XFD1048576");
        col = ref.col;
        // Only an unnumbered row that has no cell yet can move. Otherwise the row part of the
        // reference is ignored and the cell stays in the row that encloses it.
        if (ref.row != 0 && ref.row != row_.index && !row_given_ && row_.cells.empty()) {
          // A row without its own number takes it from its first cell.
          row_.index = ref.row;
        }
      } else if (is_attr(name, 's')) {
        // Some producers write s="" for the default format. An index past the cell formats
        // shows the default format in the applications, and reads so here.
        if (trim_xml_space(value).empty()) continue;
        auto s = parse_integer(value);
        if (!s) fail(std::string("style index '") + value + "' is not a number");
        // From here on format is a valid index into style_ids and kinds, which end_cell and the
        // value methods use unchecked. Its start value 0 is valid too, as read_styles returns at
        // least one entry.
        if (*s >= 0 && static_cast<unsigned long long>(*s) < ctx_.formats.style_ids.size()) {
          format = static_cast<std::uint32_t>(*s);
        }
      } else if (is_attr(name, 't')) {
        type_ = cell_type(value);
      }
    }
    // A cell without r follows the previous one: after column C comes D, and after XFD there is no
    // room.
    if (col == 0) {
      if (last_col_ >= kMaxColumns) fail("cell beyond column XFD");
      col = last_col_ + 1;
    }
    // A column that repeats or goes back makes end_row sort the row; rows already in order skip
    // that work.
    if (col <= last_col_) unsorted_ = true;
    last_col_ = col;
    col_ = col;
    format_ = format;
  }

  // An unknown type is a fault, not a number. fail() does not return, so no value follows it.
  CellType cell_type(const char* t) const {
    std::string_view v(t);
    if (same_name(v, "s")) return CellType::shared;
    if (same_name(v, "n")) return CellType::number;
    if (same_name(v, "str")) return CellType::formula_text;
    if (same_name(v, "inlineStr")) return CellType::inline_text;
    if (same_name(v, "b")) return CellType::boolean;
    if (same_name(v, "e")) return CellType::error;
    if (same_name(v, "d")) return CellType::iso;
    fail("unknown cell type '" + std::string(v) + "'");
  }

  void end_cell() {
    in_cell_ = false;
    Cell cell;
    cell.col = col_;
    cell.style = ctx_.formats.style_ids[format_];
    // The value comes before note_formula, because a formula counts as uncalculated when its cell
    // ends up without one.
    cell.value = cell_value();
    if (has_f_) note_formula(has_value(cell.value));
    row_.cells.push_back(std::move(cell));
  }

  // The group stays -1 when si is missing or not a number, and note_formula then takes the cell's
  // own text as it stands.
  void start_formula(const XmlAttrs& attrs) {
    in_f_ = true;
    formula_.clear();
    formula_shared_ = false;
    formula_group_ = -1;
    if (const char* t = attrs.get("t")) formula_shared_ = same_name(std::string_view(t), "shared");
    if (const char* si = attrs.get("si")) {
      if (auto v = parse_integer(si)) formula_group_ = *v;
    }
  }

  // A formula cell: counted when it holds no stored value, its text kept when asked for.
  void note_formula(bool calculated) {
    if (!calculated) {
      UncalculatedFormulas& u = sheet_.uncalculated_formulas();
      if (u.count++ == 0) u.first = CellRef{row_.index, col_};
    }
    if (!ctx_.formula_texts) return;
    std::string text = std::string(trim_xml_space(formula_));
    if (formula_shared_ && formula_group_ >= 0) {
      if (!text.empty()) {
        // The group's first cell holds the text the others shift.
        shared_formulas_[formula_group_] = {row_.index, col_, text};
      } else {
        auto master = shared_formulas_.find(formula_group_);
        if (master == shared_formulas_.end()) {
          // In a stretch, the group's first cell may lie before it: resolved when merged.
          if (stretch_) {
            pending_formulas_.push_back({sheet_.formula_texts().size(), formula_group_});
            sheet_.formula_texts().push_back({row_.index, col_, Text()});
          }
          return;
        }
        text = shift_formula(master->second.text, row_.index - master->second.row,
                             col_ - master->second.col);
      }
    }
    if (text.empty()) return;
    decode_xml_escapes(text);
    count_text(text.size() + 1);
    sheet_.formula_texts().push_back({row_.index, col_, Text("=" + text)});
  }

  // Works from type_ and the text gathered since v or is opened. A missing v or is gives an empty
  // value, and so does blank text in a number or shared cell. Text that does not fit the type goes
  // to fail(), except a date that cannot be read, which becomes #VALUE!.
  CellValue cell_value() {
    switch (type_) {
      case CellType::number:
        return has_v_ ? number_value() : CellValue{};
      case CellType::shared: {
        if (!has_v_ || trim_xml_space(text_).empty()) return {};
        auto i = parse_integer(text_);
        // With 3 strings in the table, indexes 0 to 2 pass and 3 is a fault.
        if (!i || *i < 0 || static_cast<unsigned long long>(*i) >= ctx_.shared_strings.size()) {
          fail("shared string index '" + text_ + "' out of range (" +
               std::to_string(ctx_.shared_strings.size()) + " strings)");
        }
        // A copy of the table's text shares its storage.
        const Text& shared = ctx_.shared_strings[static_cast<std::size_t>(*i)];
        count_text(shared.size());
        return shared;
      }
      case CellType::inline_text:
        if (!has_is_) return {};
        return own_text();
      case CellType::formula_text:
        if (!has_v_) return {};
        return own_text();
      case CellType::boolean: {
        if (!has_v_) return {};
        auto b = parse_bool(text_);
        if (!b) fail("boolean cell holds '" + text_ + "'");
        return *b;
      }
      case CellType::error: {
        if (!has_v_) return {};
        const std::string_view code = trim_xml_space(text_);
        count_text(code.size());
        return ErrorCode{code};
      }
      case CellType::iso: {
        if (!has_v_) return {};
        // Read through its serial, so that it reads as the same cell saved as a number does.
        auto serial = parse_iso_serial(text_, ctx_.date1904);
        if (!serial) return ErrorCode{"#VALUE!"};
        // The cell says it holds a date even where its format does not.
        const NumberKind kind = ctx_.formats.kinds[format_];
        return serial_value(*serial, kind == NumberKind::number ? NumberKind::date_time : kind);
      }
    }
    return {};
  }

  Text own_text() {
    decode_xml_escapes(text_);
    count_text(text_.size());
    if (ctx_.text_pool == nullptr) return Text(text_);
    if (recent_texts_ == nullptr && !own_recent_texts_) {
      own_recent_texts_ = std::make_unique<TextPool::Recent>();
    }
    return ctx_.text_pool->intern(text_, recent_texts_ ? *recent_texts_ : *own_recent_texts_);
  }

  // Counts in steps, so that the two sheets read side by side seldom meet on the budget.
  void count_text(std::size_t bytes) {
    uncharged_ += bytes;
    if (uncharged_ >= kChargeStep) charge_text();
  }

  CellValue number_value() {
    if (trim_xml_space(text_).empty()) return {};
    auto number = parse_cell_number(text_);
    if (!number) fail("number cell holds '" + text_ + "'");
    NumberKind kind = ctx_.formats.kinds[format_];
    if (kind == NumberKind::number) return *number;
    double serial = xlsx::holds_alternative<std::int64_t>(*number)
                        ? static_cast<double>(xlsx::get<std::int64_t>(*number))
                        : xlsx::get<double>(*number);
    return serial_value(serial, kind);
  }

  // A serial in a cell of a date or duration format: a duration, a time of day below 1, a
  // date-time from 1 up.
  CellValue serial_value(double serial, NumberKind kind) const {
    // In a date format 0.25 becomes 06:00 and 1.5 a date-time, while in a duration format 1.5 is
    // 36 hours. A serial that cannot be converted gives #VALUE! instead of stopping the reading.
    if (kind == NumberKind::duration) {
      if (auto d = serial_to_duration(serial)) return *d;
    } else if (serial >= 0 && serial < 1) {
      if (auto t = serial_to_time(serial)) return *t;
    } else if (auto dt = serial_to_date_time(serial, ctx_.date1904)) {
      return *dt;
    }
    return ErrorCode{"#VALUE!"};
  }

  void read_column(const XmlAttrs& attrs) {
    if (stretch_) throw NotPlainXml{};
    const char* min = attrs.get("min");
    const char* max = attrs.get("max");
    auto lo = min ? parse_integer(min) : std::nullopt;
    auto hi = max ? parse_integer(max) : lo;
    if (!lo || !hi) fail("column range without min and max");
    long long first = std::max<long long>(*lo, 1);
    long long last = std::min<long long>(*hi, kMaxColumns);
    std::optional<double> width;
    if (const char* w = attrs.get("width")) width = parse_real(w);
    bool hidden = false;
    if (const char* h = attrs.get("hidden")) hidden = parse_bool(h).value_or(false);
    for (long long c = first; c <= last; ++c) {
      ColumnDimension& d = sheet_.column(static_cast<int>(c));
      d.width = width;
      d.hidden = hidden;
    }
  }

  const SheetContext& ctx_;
  const std::string& part_;
  Worksheet& sheet_;
  // The texts met lately, for the pool where the context has one: the reading thread's while it
  // reads this handler's stretch, otherwise the handler's own.
  TextPool::Recent* recent_texts_ = nullptr;
  std::unique_ptr<TextPool::Recent> own_recent_texts_;
  const XmlReader* reader_ = nullptr;
  int depth_ = 0;
  bool in_data_ = false, in_row_ = false, in_cell_ = false;
  bool in_v_ = false, in_is_ = false, in_t_ = false;
  bool has_v_ = false, has_is_ = false, has_f_ = false;
  // The formula being read, when the context keeps formula texts.
  struct SharedFormula {
    int row = 0;
    int col = 0;
    std::string text;
  };
  bool in_f_ = false, formula_shared_ = false;
  long long formula_group_ = -1;
  std::string formula_;
  std::unordered_map<long long, SharedFormula> shared_formulas_;
  // A stretch's cells of shared formulas whose first cell it has not met: the place of each in
  // the sheet's formula texts, and its group.
  struct PendingFormula {
    std::size_t index = 0;
    long long group = -1;
  };
  std::vector<PendingFormula> pending_formulas_;
  bool stretch_ = false;            // reads a stretch of rows into a sheet of its own
  bool rows_need_numbers_ = false;  // a row without its number is refused
  bool row_given_ = false, unsorted_ = false;
  int phonetic_depth_ = 0;
  Row row_;
  // Number of the last closed row; the start value 0 makes a first row without a number row 1.
  int last_row_ = 0;
  int last_col_ = 0;
  std::size_t last_width_ = 0;
  int col_ = 0;
  std::uint32_t format_ = 0;
  CellType type_ = CellType::number;
  std::string text_;
  // All bytes this handler has charged, kept so that refund_text can give them back; uncharged_
  // waits for the next step.
  std::uint64_t charged_ = 0;
  std::size_t uncharged_ = 0;
};

// Stretches of rows read on threads of their own, each by a scanner that goes on from where the
// part's own scanner stood when the stretches began, into a sheet of its own; merged into the
// part's sheet in the part's order as they are read, so that few stretches' rows wait at once.
// Any failure is kept for finish(), which rethrows the first.
class StretchReaders {
 public:
  // `sheet` and `head` are the part's sheet and handler, which the stretches' rows join;
  // `stated_bytes` is the part's size as its package states it, for the room the sheet takes.
  StretchReaders(const SheetContext& context, const std::string& part, const Worksheet& blank,
                 const PlainXmlScanner& at, int depth, int threads, Worksheet& sheet,
                 SheetHandler& head, std::uint64_t stated_bytes)
      : ctx_(context),
        part_(part),
        blank_(blank),
        at_(at),
        depth_(depth),
        sheet_(sheet),
        head_(head),
        stated_bytes_(stated_bytes) {
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  }
  ~StretchReaders() { stop(); }
  StretchReaders(const StretchReaders&) = delete;
  StretchReaders& operator=(const StretchReaders&) = delete;

  // Queues one stretch, after merging those read so far; waits while one waits for each thread
  // already, which keeps every thread busy and bounds the stretches held.
  void add(std::string text) {
    merge_read();
    MutexLock lock(mutex_);
    lock.wait(space_,
              [this]() REQUIRES(mutex_) { return queue_.size() < threads_.size() || failed_; });
    if (failed_) throw NotPlainXml{};
    Stretch& s = stretches_.emplace_back();
    s.text = std::move(text);
    s.sheet = std::make_unique<Worksheet>(blank_);
    s.handler = std::make_unique<SheetHandler>(ctx_, part_, *s.sheet, depth_);
    queue_.push_back(&s);
    ready_.notify_one();
  }

  // Memory for the next stretch, from one read already when there is one.
  std::string spare() {
    MutexLock lock(mutex_);
    if (spare_.empty()) return {};
    std::string text = std::move(spare_.back());
    spare_.pop_back();
    return text;
  }

  // Waits for every stretch and merges those not merged yet; rethrows the first failure.
  void finish() {
    stop();
    for (const Stretch& s : stretches_) {
      if (s.error) std::rethrow_exception(s.error);
    }
    while (merged_ < stretches_.size()) merge(stretches_[merged_++]);
  }

  // Lets the threads go, reading no further stretch once one failed.
  void stop() {
    {
      MutexLock lock(mutex_);
      closing_ = true;
    }
    ready_.notify_all();
    threads_.clear();  // joins
  }

  std::size_t size() const { return stretches_.size(); }

  // Takes back what every stretch charged against the text budget.
  void refund() {
    for (Stretch& s : stretches_) s.handler->refund_text();
  }

 private:
  struct Stretch {
    std::string text;
    std::unique_ptr<Worksheet> sheet;
    std::unique_ptr<SheetHandler> handler;
    std::exception_ptr error;
    std::size_t bytes = 0;  // the length of its text
    bool read = false;      // set under the mutex once its rows are in its sheet
  };

  // Merges the stretches read so far in the part's order, up to the first still being read.
  void merge_read() {
    for (;;) {
      {
        MutexLock lock(mutex_);
        if (failed_ || merged_ == stretches_.size() || !stretches_[merged_].read) return;
      }
      merge(stretches_[merged_++]);
    }
  }

  // Moves the rows and formula texts of `s` into the part's sheet, as the part's own handler
  // would have added them. REQUIRES: the stretches before it are merged.
  void merge(Stretch& s) {
    if (&s == &stretches_.front()) reserve_for_part(s);
    head_.take_formulas(*s.handler, *s.sheet);
    const UncalculatedFormulas& u = s.sheet->uncalculated_formulas();
    if (u.count > 0) {
      UncalculatedFormulas& into = sheet_.uncalculated_formulas();
      if (into.count == 0) into.first = u.first;
      into.count += u.count;
    }
    // Rows that all come after those here are taken over whole, as each was checked when the
    // stretch's sheet took it.
    if (!sheet_.append_rows_of(*s.sheet)) {
      for (Row& row : s.sheet->take_rows()) {
        if (sheet_.find_row(row.index) != nullptr) {
          sheet_.merge_row(std::move(row));
        } else {
          sheet_.add_row(std::move(row));
        }
      }
    }
    s.sheet.reset();
  }

  // Room in the part's sheet for as many rows as the stated size holds at the first stretch's
  // rows a byte, a little over, within the most a sheet has: a sheet of like rows grows once
  // at most.
  void reserve_for_part(const Stretch& first) {
    const std::uint64_t rows = first.sheet->rows().size();
    const std::uint64_t bytes = std::max<std::size_t>(first.bytes, 1);
    const std::uint64_t expected = stated_bytes_ / bytes * rows * 51 / 50 + rows;
    sheet_.reserve_rows(static_cast<std::size_t>(
        std::min<std::uint64_t>(expected, static_cast<std::uint64_t>(kMaxRows))));
  }

  void work() {
    TextPool::Recent recent_texts;  // warm from one stretch to the next
    for (;;) {
      Stretch* s = nullptr;
      bool failed = false;
      std::size_t rows_per_stretch = 0;
      {
        MutexLock lock(mutex_);
        lock.wait(ready_, [this]() REQUIRES(mutex_) { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        s = queue_.front();
        queue_.pop_front();
        failed = failed_;
        rows_per_stretch = rows_per_stretch_;
      }
      space_.notify_one();
      if (failed) {
        s->text = std::string();  // the part is read again as one: no use reading on
        continue;
      }
      try {
        // Room for as many rows as the last stretch held, a little over: the stretches are
        // cut at one length.
        s->sheet->reserve_rows(rows_per_stretch + rows_per_stretch / 16);
        s->bytes = s->text.size();
        s->handler->use_recent_texts(&recent_texts);
        PlainXmlScanner scanner = PlainXmlScanner::continuing(at_, *s->handler);
        scanner.scan_stretch(s->text.data(), s->text.size());
        s->handler->use_recent_texts(nullptr);
        s->handler->charge_text();
      } catch (...) {
        s->error = std::current_exception();
        MutexLock lock(mutex_);
        failed_ = true;
      }
      {
        // The stretch's memory goes back to the adding thread for a later stretch: memory freed
        // on another thread than the one that takes it would come back to it late.
        MutexLock lock(mutex_);
        s->text.clear();
        spare_.push_back(std::move(s->text));
        s->read = true;
        if (s->error == nullptr) rows_per_stretch_ = s->sheet->rows().size();
      }
      space_.notify_one();
    }
  }

  const SheetContext& ctx_;
  const std::string& part_;
  const Worksheet& blank_;
  const PlainXmlScanner& at_;
  const int depth_;
  Worksheet& sheet_;
  SheetHandler& head_;
  const std::uint64_t stated_bytes_;
  Mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<Stretch> stretches_;  // only the adding thread changes it
  std::size_t merged_ = 0;         // how many stretches the adding thread merged
  std::deque<Stretch*> queue_ GUARDED_BY(mutex_);
  bool closing_ GUARDED_BY(mutex_) = false;
  bool failed_ GUARDED_BY(mutex_) = false;
  std::size_t rows_per_stretch_ GUARDED_BY(mutex_) = 0;
  std::vector<std::string> spare_ GUARDED_BY(mutex_);
  std::vector<std::jthread> threads_;
};

// The plain reading of a long part with its rows read on several threads: the part is cut after
// a row's end tag into stretches of about context.stretch_bytes; the scanner of the part reads
// the head up to the first cut that leaves it between two rows of the sheet data, the stretches
// below it go to context.row_threads threads, and the scanner reads the tail once their rows are
// in the sheet. Throws whatever a stretch or the scanner met; the caller then reads the part
// again as one.
void read_sheet_in_stretches(const SheetContext& context, const std::string& part,
                             const Worksheet& blank, Worksheet& sheet) {
  SheetHandler handler(context, part, sheet);
  PlainXmlScanner scanner(handler);
  std::optional<StretchReaders> stretches;
  try {
    std::string pending;
    constexpr std::string_view row_end = "</row>";
    // The head, which this thread reads before the stretches begin, is cut short: the row
    // threads wait for it.
    const std::size_t head_bytes = std::max<std::size_t>(1, context.stretch_bytes / 16);
    stream_in_background(context.package, part, [&](const char* data, std::size_t n) {
      pending.append(data, n);
      for (;;) {
        const std::size_t length = stretches ? context.stretch_bytes : head_bytes;
        if (pending.size() < length) break;
        // A stretch ends with the first row end from its length on.
        const std::size_t found = pending.find(row_end, length - std::min(length, row_end.size()));
        if (found == std::string::npos) {
          // No row ends here: the head goes on, read as it comes.
          if (!stretches) {
            scanner.feed(pending.data(), pending.size(), false);
            pending.clear();
          }
          return;
        }
        const std::size_t cut = found + row_end.size();
        std::string stretch = std::move(pending);
        pending = stretches ? stretches->spare() : std::string();
        // Room for a stretch and the piece that ends it, taken at once: a text grown by
        // doubling would hold twice that, in every stretch that waits.
        pending.reserve(context.stretch_bytes + stream_piece_bytes);
        pending.assign(stretch, cut);
        stretch.resize(cut);
        if (stretches) {
          stretches->add(std::move(stretch));
          continue;
        }
        scanner.feed(stretch.data(), stretch.size(), false);
        if (scanner.between_tags() && handler.between_rows() &&
            scanner.depth() == handler.depth()) {
          handler.require_row_numbers();
          stretches.emplace(context, part, blank, scanner, handler.depth(), context.row_threads,
                            sheet, handler, context.package.stated_size(part));
        }
      }
    });
    if (stretches) {
      // The rows still pending go to the row threads too: what this thread reads after them is
      // the end of the part.
      if (const std::size_t last = pending.rfind(row_end); last != std::string::npos) {
        const std::size_t cut = last + row_end.size();
        std::string stretch = std::move(pending);
        pending.assign(stretch, cut);
        stretch.resize(cut);
        stretches->add(std::move(stretch));
      }
      stretches->finish();
      if (context.stretches_read != nullptr) *context.stretches_read += stretches->size();
    }
    scanner.feed(pending.data(), pending.size(), false);
    scanner.feed("", 0, true);
    handler.charge_text();
  } catch (...) {
    handler.refund_text();
    if (stretches) {
      stretches->stop();
      stretches->refund();
    }
    throw;
  }
}

}  // namespace

void read_sheet(const SheetContext& context, const std::string& part, Worksheet& sheet) {
  // Producers write worksheets in plain XML, which the scanner reads several times faster than
  // the full parser. Anything else, every fault included, is read again from the start by the
  // full parser.
  const Worksheet blank = sheet;
  // A long part's rows are read on several threads where the context has them to spare; any
  // trouble there, a fault of the part included, reads it again as one.
  if (context.row_threads > 0 && context.package.stated_size(part) >= context.stretches_from) {
    try {
      read_sheet_in_stretches(context, part, blank, sheet);
      return;
    } catch (...) {
      sheet = blank;
    }
  }
  {
    SheetHandler handler(context, part, sheet);
    try {
      PlainXmlScanner scanner(handler);
      stream_in_background(context.package, part, [&scanner](const char* data, std::size_t n) {
        scanner.feed(data, n, false);
      });
      scanner.feed("", 0, true);
      handler.charge_text();
      return;
    } catch (const NotPlainXml&) {
      handler.refund_text();
      sheet = blank;
    }
  }
  SheetHandler handler(context, part, sheet);
  XmlReader reader(handler, context.package.file(), part);
  handler.attach(&reader);
  stream_in_background(context.package, part,
                       [&reader](const char* data, std::size_t n) { reader.feed(data, n, false); });
  reader.feed("", 0, true);
  handler.charge_text();
}

}  // namespace xlsx
