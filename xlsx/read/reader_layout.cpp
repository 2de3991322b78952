/*
 * Works out where a package keeps its parts by following relationships before falling back on
 * fixed names. read_workbook_layout starts at the package's own relationships, parses the workbook
 * part they name, and then joins the sheet list found there with the workbook part's relationships
 * by id. Two XML handlers gather the raw attributes; what is skipped and what is an error is
 * decided afterwards, when both lists are complete. Targets go through resolve_target, so the rest
 * of the code handles plain names such as xl/worksheets/sheet1.xml.
 */
#include "xlsx/read/reader_layout.h"

#include <cstring>

#include "xlsx/model/error.h"
#include "xlsx/model/ooxml_names.h"
#include "xlsx/read/xml_reader.h"

namespace xlsx {
namespace {

// The .rels part sits in a _rels folder beside its source: xl/workbook.xml gives
// xl/_rels/workbook.xml.rels, and book.xml at the root gives _rels/book.xml.rels.
std::string rels_part_of(std::string_view part) {
  std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RelationshipsHandler : public XmlHandler {
 public:
  RelationshipsHandler(std::string_view source, std::vector<Relationship>& out)
      : source_(source), out_(out) {}
  void start(const XmlName& name, const XmlAttrs& attrs) override {
    if (name.local != "Relationship") return;
    const char* id = attrs.get("Id");
    const char* type = attrs.get("Type");
    const char* target = attrs.get("Target");
    const char* mode = attrs.get("TargetMode");
    // An incomplete relationship is dropped without an error here; a sheet that needs it then
    // finds no match for its id.
    if (id == nullptr || type == nullptr || target == nullptr) return;
    Relationship r;
    r.id = id;
    // Only the tail is compared later, so the transitional and strict type addresses, which differ
    // in front of it, give the same word.
    const char* tail = std::strrchr(type, '/');
    r.type_tail = tail == nullptr ? type : tail + 1;
    // An external target stays empty, which the code that looks for parts treats as no part.
    if (mode == nullptr || std::string_view(mode) != "External") {
      r.target = resolve_target(source_, target);
    }
    out_.push_back(std::move(r));
  }
  void end(const XmlName&) override {}

 private:
  std::string_view source_;
  std::vector<Relationship>& out_;
};

class WorkbookHandler : public XmlHandler {
 public:
  struct RawSheet {
    std::string title, rel_id;
    SheetState state = SheetState::visible;
  };
  void start(const XmlName& name, const XmlAttrs& attrs) override {
    if (name.ns != XmlNs::main) return;
    if (name.local == "workbookPr") {
      const char* v = attrs.get("date1904");
      date1904 = v != nullptr && (std::string_view(v) == "1" || std::string_view(v) == "true");
    } else if (name.local == "sheet") {
      RawSheet s;
      const char* title = attrs.get("name");
      const char* id = attrs.get(XmlNs::rel, "id");
      // An empty id is still an attribute, so r:id="" gets past this check and is judged in
      // read_workbook_layout.
      if (title == nullptr || id == nullptr) return;
      s.title = title;
      s.rel_id = id;
      if (const char* state = attrs.get("state")) {
        std::string_view st(state);
        if (st == "hidden") s.state = SheetState::hidden;
        if (st == "veryHidden") s.state = SheetState::very_hidden;
      }
      sheets.push_back(std::move(s));
    }
  }
  void end(const XmlName&) override {}
  bool date1904 = false;
  std::vector<RawSheet> sheets;
};

// The workbook part when the package relationships do not name one.
std::string guess_workbook_part(const ZipPackage& package) {
  // The binary name is tried too, so that such a package gets the .xlsb message from the caller
  // and not the one about a missing workbook part.
  for (const std::string& candidate :
       {std::string(ooxml::part_workbook), std::string(ooxml::part_workbook_binary)}) {
    if (package.has(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::string resolve_target(std::string_view source_part, std::string_view target) {
  std::string decoded;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // A percent sign without two hex digits after it is kept as it stands: "a%20b" becomes "a b",
    // "100%" stays.
    if (target[i] == '%' && i + 2 < target.size() && hex_digit(target[i + 1]) >= 0 &&
        hex_digit(target[i + 2]) >= 0) {
      decoded.push_back(
          static_cast<char>(hex_digit(target[i + 1]) * 16 + hex_digit(target[i + 2])));
      i += 2;
    } else {
      decoded.push_back(target[i] == '\\' ? '/' : target[i]);
    }
  }
  std::string base;
  // An absolute target, or a source at the package root, leaves base empty. The leading slash of
  // an absolute target only yields an empty segment, which the loop below drops.
  if (decoded.empty() || decoded[0] != '/') {
    std::size_t slash = source_part.rfind('/');
    if (slash != std::string_view::npos) base = std::string(source_part.substr(0, slash + 1));
  }
  std::string joined = base + decoded;
  std::vector<std::string> segments;
  std::size_t pos = 0;
  while (pos <= joined.size()) {
    std::size_t next = joined.find('/', pos);
    if (next == std::string::npos) next = joined.size();
    std::string segment = joined.substr(pos, next - pos);
    if (segment == "..") {
      // From xl/workbook.xml, "./../xl/worksheets/sheet1.xml" gives the segment xl, then none
      // after "..", then xl, worksheets and sheet1.xml. A ".." at the root has nothing to remove
      // and is ignored.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(std::move(segment));
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out.push_back('/');
    out += s;
  }
  return out;
}

std::vector<Relationship> read_relationships(const ZipPackage& package, std::string_view part) {
  std::vector<Relationship> out;
  std::string rels = part.empty() ? std::string(ooxml::part_root_rels) : rels_part_of(part);
  if (!package.has(rels)) return out;
  RelationshipsHandler handler(part, out);
  parse_xml(handler, package.read(rels), package.file(), rels);
  return out;
}

WorkbookLayout read_workbook_layout(const ZipPackage& package) {
  WorkbookLayout layout;
  for (const auto& r : read_relationships(package, "")) {
    if (r.type_tail == "officeDocument" && layout.workbook_part.empty() && !r.target.empty()) {
      layout.workbook_part = r.target;
    } else if (r.type_tail == "core-properties" && layout.core_part.empty()) {
      layout.core_part = r.target;
    }
  }
  // Also covers a relationship that names a part the package does not hold.
  if (layout.workbook_part.empty() || !package.has(layout.workbook_part)) {
    layout.workbook_part = guess_workbook_part(package);
  }
  if (layout.workbook_part.empty()) {
    throw Error(package.file() + ": no workbook part in the package");
  }
  // Refused before parse_xml, since a binary part is not XML.
  if (ZipPackage::normalise(layout.workbook_part).ends_with(".bin")) {
    throw Error(package.file() + ": " + layout.workbook_part +
                ": a binary workbook (.xlsb), not an .xlsx workbook");
  }
  WorkbookHandler workbook;
  parse_xml(workbook, package.read(layout.workbook_part), package.file(), layout.workbook_part);
  layout.date1904 = workbook.date1904;

  // Sheet ids count only within the workbook part's own relationships, whose targets resolve from
  // its folder.
  std::vector<Relationship> rels = read_relationships(package, layout.workbook_part);
  for (const auto& r : rels) {
    if (r.target.empty()) continue;
    if (r.type_tail == "styles" && layout.styles_part.empty()) layout.styles_part = r.target;
    if (r.type_tail == "sharedStrings" && layout.shared_strings_part.empty()) {
      layout.shared_strings_part = r.target;
    }
    if (r.type_tail == "theme" && layout.theme_part.empty()) layout.theme_part = r.target;
  }
  for (const auto& s : workbook.sheets) {
    const Relationship* found = nullptr;
    for (const auto& r : rels) {
      if (r.id == s.rel_id) {
        found = &r;
        break;
      }
    }
    // Producers leave very hidden sheets behind without a part (an empty relationship id, or a
    // part they dropped); the applications open the workbook without them.
    const bool readable =
        found != nullptr &&
        (found->type_tail != "worksheet" || (!found->target.empty() && package.has(found->target)));
    // A sheet of another type counts as readable even when its part is gone, so a very hidden
    // chart sheet gets past this line and is left out by the type check below.
    if (!readable && s.state == SheetState::very_hidden) continue;
    if (found == nullptr) {
      throw Error(package.file() + ": " + layout.workbook_part + ": sheet '" + s.title +
                  "' refers to relationship " + s.rel_id + ", which does not exist");
    }
    // Chart, dialog and macro sheets are not worksheets.
    if (found->type_tail != "worksheet") continue;
    if (found->target.empty() || !package.has(found->target)) {
      throw Error(package.file() + ": " + found->target + ": worksheet part of sheet '" + s.title +
                  "' missing from the package");
    }
    layout.sheets.push_back(SheetEntry{s.title, s.state, found->target});
  }
  return layout;
}

}  // namespace xlsx
