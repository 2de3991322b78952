#include "xlsx/read/reader.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "xlsx/model/error.h"
#include "xlsx/model/theme_colors.h"
#include "xlsx/read/reader_layout.h"
#include "xlsx/read/reader_shared_strings.h"
#include "xlsx/read/reader_sheet.h"
#include "xlsx/read/reader_styles.h"
#include "xlsx/read/xml_reader.h"
#include "xlsx/read/zip_reader.h"

namespace xlsx {
namespace {

// dc:creator of the core properties; a broken properties part only loses the creator.
class CreatorHandler : public XmlHandler {
 public:
  void start(const XmlName& name, const XmlAttrs&) override {
    if (name.is(XmlNs::dc, "creator")) in_creator_ = true;
  }
  void end(const XmlName& name) override {
    if (name.is(XmlNs::dc, "creator")) in_creator_ = false;
  }
  void text(std::string_view data) override {
    if (in_creator_) creator.append(data);
  }
  std::string creator;

 private:
  bool in_creator_ = false;
};

std::string read_creator(const ZipPackage& package, const std::string& part) {
  if (part.empty() || !package.has(part)) return {};
  try {
    CreatorHandler handler;
    parse_xml(handler, package.read(part), package.file(), part);
    return handler.creator;
  } catch (const Error&) {
    return {};
  }
}

// Worksheets parse side by side, each with its own inflating thread; errors surface in sheet
// order.
constexpr std::uint64_t kSmallSheets = 1 << 20;
void read_sheets(const SheetContext& context, const std::vector<SheetEntry>& entries,
                 Workbook& workbook) {
  std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  workers = std::min(workers, entries.size());
  // Small sheets are read one after the other: threads would cost more than they save.
  std::uint64_t stated = 0;
  for (const SheetEntry& entry : entries) stated += context.package.stated_size(entry.part);
  if (stated <= kSmallSheets) workers = std::min<std::size_t>(workers, 1);
  // Cores to spare beyond an inflating thread per sheet read at once read the rows of long
  // sheets, at most six for each: the sheet's own thread mostly waits while they read.
  SheetContext own = context;
  const std::size_t cores = std::thread::hardware_concurrency();
  if (workers > 0 && cores > 2 * workers) {
    own.row_threads = static_cast<int>(std::min<std::size_t>(6, (cores - workers) / workers));
  }
  std::vector<std::exception_ptr> errors(entries.size());
  auto work = [&](std::size_t first) {
    for (std::size_t i = first; i < entries.size(); i += workers) {
      try {
        read_sheet(own, entries[i].part, workbook.sheet(i));
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> threads;  // joined when the block ends, also if a start fails
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
    if (workers > 0) work(0);
  }
  for (auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

namespace {

// Accepts every element of a part that is only checked here.
struct AnyElements final : XmlHandler {
  void start(const XmlName&, const XmlAttrs&) override {}
  void end(const XmlName&) override {}
};

// The theme part is kept as bytes and copied into reports, so it is checked as every other part
// is read: well-formed, without a document type declaration, and with a colour scheme that
// reads. A bad one refuses the workbook with the reason, naming the book, the part and the line.
void check_theme(std::string_view xml, const std::string& file, const std::string& part) {
  AnyElements any;
  parse_xml(any, xml, file, part);
  try {
    parse_theme_colors(xml);
  } catch (const Error& e) {
    throw Error(file + ": " + part + ": " + e.what());
  }
}

}  // namespace

Workbook read_package(const ZipPackage& package, const ReadLimits& limits,
                      const ReadOptions& options) {
  WorkbookLayout layout = read_workbook_layout(package);
  Workbook workbook;
  workbook.date1904 = layout.date1904;
  CellFormats formats = read_styles(package, layout.styles_part, workbook);
  std::vector<Text> shared = read_shared_strings(package, layout.shared_strings_part);
  if (!layout.theme_part.empty() && package.has(layout.theme_part)) {
    workbook.theme_xml = package.read(layout.theme_part);
    check_theme(workbook.theme_xml, package.file(), layout.theme_part);
  }
  workbook.creator = read_creator(package, layout.core_part);
  for (const auto& entry : layout.sheets) {
    workbook.add_sheet(entry.title).set_state(entry.state);
  }
  TextBudget own_budget(limits.cell_text_bytes);
  TextBudget& budget = limits.shared_text ? *limits.shared_text : own_budget;
  SheetContext context{package, shared, formats, budget, layout.date1904, options.formula_texts};
  std::shared_ptr<TextPool> texts = options.shared_texts;
  if (options.texts_once && texts == nullptr) texts = std::make_shared<TextPool>();
  if (options.texts_once) context.text_pool = texts.get();
  read_sheets(context, layout.sheets, workbook);
  return workbook;
}

}  // namespace

Workbook read_workbook_from_memory(std::string_view bytes, const std::string& name,
                                   const ReadLimits& limits, const ReadOptions& options) {
  const ZipPackage package(bytes, name);
  return read_package(package, limits, options);
}

Workbook read_workbook(const std::filesystem::path& path, const ReadLimits& limits,
                       const ReadOptions& options) {
  const ZipPackage package(path);
  return read_package(package, limits, options);
}

std::vector<std::string> read_worksheet_titles(const std::filesystem::path& path) {
  const ZipPackage package(path);
  std::vector<std::string> titles;
  for (const auto& entry : read_workbook_layout(package).sheets) titles.push_back(entry.title);
  return titles;
}

}  // namespace xlsx
