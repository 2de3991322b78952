/*
 * Reads the twelve scheme colours out of a theme part with expat, without building a document
 * tree. parse() feeds the XML in pieces, and expat calls back into start() and end(), which follow
 * the open path by two counters and store a colour when the path reaches one. The callbacks never
 * throw: they stop the parser and leave a flag or a reason, and parse() turns that into a result
 * or an Error. A SchemeParser serves one parse only.
 */
#include "xlsx/model/theme_colors.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "xlsx/model/error.h"
#include "xlsx/model/office_theme.h"
#include "xlsx/model/ooxml_names.h"

namespace xlsx {
namespace {

constexpr char kSeparator = '\x01';

// Scheme entries by name, at the theme colour index SpreadsheetML gives them.
constexpr std::string_view kSlotNames[] = {"lt1",     "dk1",     "lt2",     "dk2",
                                           "accent1", "accent2", "accent3", "accent4",
                                           "accent5", "accent6", "hlink",   "folHlink"};

std::optional<std::size_t> slot_of(std::string_view name) {
  const auto* it = std::find(std::begin(kSlotNames), std::end(kSlotNames), name);
  if (it == std::end(kSlotNames)) return std::nullopt;
  return static_cast<std::size_t>(it - std::begin(kSlotNames));
}

// Takes exactly six hex digits. The end check refuses "12345G", where from_chars reads five digits
// and stops without an error. A null text, as from a missing attribute, gives nothing.
std::optional<std::uint32_t> parse_rgb_hex(const char* text) {
  if (text == nullptr || std::strlen(text) != 6) return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(text, text + 6, v, 16);
  if (ec != std::errc() || end != text + 6) return std::nullopt;
  return v;
}

const char* attribute(const XML_Char** attrs, std::string_view name) {
  // Expat passes names and values alternately and ends the list with a null name.
  for (const XML_Char** a = attrs; *a != nullptr; a += 2) {
    if (name == *a) return a[1];
  }
  return nullptr;
}

// Walks a:theme/a:themeElements/a:clrScheme/<entry>/<colour> and nothing else, so the extra
// colour schemes a theme may carry (a:extraClrSchemeLst) are never read.
class SchemeParser {
 public:
  // With namespaces on, expat reports an element as its URI, the separator and the local name, so
  // the prefix used in the part does not matter.
  SchemeParser() : parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
    if (parser_ == nullptr) throw Error("theme part: cannot create an XML parser");
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetStartDoctypeDeclHandler(parser_, on_doctype);
    XML_SetEntityDeclHandler(parser_, on_entity);
  }
  ~SchemeParser() { XML_ParserFree(parser_); }
  // Expat holds this object's address as user data and the destructor frees the parser, so a copy
  // would free it twice.
  SchemeParser(const SchemeParser&) = delete;
  SchemeParser& operator=(const SchemeParser&) = delete;

  ThemeColors parse(std::string_view xml) {
    constexpr std::size_t kPiece = 1 << 20;  // expat takes an int length
    // The body runs once even for empty input, so that expat sees the final call and reports the
    // lack of a root element. 2.5 MiB goes in as pieces of 1, 1 and 0.5 MiB, the last one marked
    // final.
    do {
      const std::size_t n = std::min(xml.size(), kPiece);
      const bool last = n == xml.size();
      if (XML_Parse(parser_, xml.data(), static_cast<int>(n), last) != XML_STATUS_OK) {
        // Stopping the parser makes XML_Parse report an error too, so a deliberate stop after the
        // scheme must be told apart from a real failure first.
        if (done_) break;
        fail(refused_ != nullptr ? std::string(refused_) + " refused"
                                 : XML_ErrorString(XML_GetErrorCode(parser_)));
      }
      xml.remove_prefix(n);
    } while (!xml.empty());
    return colors_;
  }

 private:
  static SchemeParser& self(void* user) { return *static_cast<SchemeParser*>(user); }

  static void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attrs) {
    self(user).start(name, attrs);
  }
  static void XMLCALL on_end(void* user, const XML_Char*) { self(user).end(); }
  static void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                                 int) {
    self(user).refuse("document type declaration");
  }
  static void XMLCALL on_entity(void* user, const XML_Char*, int, const XML_Char*, int,
                                const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*) {
    self(user).refuse("entity declaration");
  }

  // The local name of a DrawingML element; empty for any other namespace.
  static std::string_view drawing_name(const XML_Char* name) {
    const char* sep = std::strchr(name, kSeparator);
    if (sep == nullptr) return {};
    std::string_view uri(name, static_cast<std::size_t>(sep - name));
    if (uri != ooxml::ns_drawing_main && uri != ooxml::ns_drawing_main_strict) return {};
    return sep + 1;
  }

  void start(const XML_Char* name, const XML_Char** attrs) {
    // Below an element off the path, depth_ runs ahead of matched_ and the whole subtree is
    // skipped: under a:extraClrSchemeLst matched_ stays 1 while its children are at depth 3.
    ++depth_;
    // matched_ counts the leading elements of the open path that lie on the scheme's path.
    if (matched_ + 1 != depth_) return;
    const std::string_view local = drawing_name(name);
    switch (depth_) {
      case 1:
        if (local == "theme") matched_ = 1;
        break;
      case 2:
        if (local == "themeElements") matched_ = 2;
        break;
      case 3:
        if (local == "clrScheme") matched_ = 3;
        break;
      case 4:
        slot_ = slot_of(local);
        if (slot_) matched_ = 4;
        break;
      case 5:
        // matched_ is 4 here, so slot_ is set. It stays 4, which keeps children of the colour
        // element out. A colour already read for the slot is kept.
        if (!colors_.rgb[*slot_]) colors_.rgb[*slot_] = entry_color(local, attrs);
        break;
    }
  }

  void end() {
    if (depth_ == 3 && matched_ == 3) {
      done_ = true;  // one scheme is all the part has to say about cell colours
      XML_StopParser(parser_, XML_FALSE);
    }
    // Only an element on the path has its depth equal to matched_; closing any other leaves the
    // match as it is.
    if (matched_ == depth_) --matched_;
    --depth_;
  }

  static std::optional<std::uint32_t> entry_color(std::string_view kind, const XML_Char** attrs) {
    if (kind == "srgbClr") return parse_rgb_hex(attribute(attrs, "val"));
    if (kind == "sysClr") {
      // An unreadable lastClr counts as missing, so the system colour's name is still tried.
      if (auto last = parse_rgb_hex(attribute(attrs, "lastClr"))) return last;
      const char* val = attribute(attrs, "val");
      if (val != nullptr && std::string_view(val) == "windowText") return 0x000000u;
      if (val != nullptr && std::string_view(val) == "window") return 0xFFFFFFu;
    }
    return std::nullopt;
  }

  void refuse(const char* what) {
    // Only the pointer is kept, so the text must outlive the parse; the callers pass string
    // literals.
    refused_ = what;
    XML_StopParser(parser_, XML_FALSE);
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw Error("theme part: line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                what);
  }

  XML_Parser parser_;
  ThemeColors colors_;
  int depth_ = 0;
  int matched_ = 0;
  std::optional<std::size_t> slot_;
  const char* refused_ = nullptr;
  bool done_ = false;
};

}  // namespace

ThemeColors parse_theme_colors(std::string_view theme_xml) {
  return SchemeParser().parse(theme_xml);
}

const ThemeColors& office_theme_colors() {
  // Parsed on the first call and kept; initialisation of a local static is thread-safe, and if it
  // throws, the next call tries again.
  static const ThemeColors colors = parse_theme_colors(office_theme_xml());
  return colors;
}

}  // namespace xlsx
