/*
 * Drives expat over one XML part and passes its elements and text to a handler, with namespace
 * URIs reduced to a small set of known values. Data enters through feed(), expat calls the
 * trampolines, and these call back into the reader. An exception must not unwind through expat's C
 * frames, so the callbacks store it in pending_, set stopped_ and stop the parser; feed() rethrows
 * it once XML_Parse has returned.
 */
#include "xlsx/read/xml_reader.h"

#include <expat.h>

#include <cstring>

#include "xlsx/model/error.h"
#include "xlsx/model/ooxml_names.h"

namespace xlsx {
namespace {

// U+0001 is not a legal XML character, so no URI or name can contain it and the first one found
// marks the split.
constexpr char kSeparator = '\x01';

struct KnownNamespace {
  std::string_view uri;
  XmlNs ns;
};

constexpr KnownNamespace kNamespaces[] = {
    {ooxml::ns_main, XmlNs::main},
    {ooxml::ns_main_strict, XmlNs::main},
    {ooxml::ns_rel_doc, XmlNs::rel},
    {ooxml::ns_rel_doc_strict, XmlNs::rel},
    {ooxml::ns_package_rels, XmlNs::package_rel},
    {ooxml::ns_content_types, XmlNs::content_types},
    {ooxml::ns_core_properties, XmlNs::core},
    {ooxml::ns_dc, XmlNs::dc},
};

XmlReader* self(void* user) { return static_cast<XmlReader*>(user); }

void XMLCALL start_trampoline(void* user, const XML_Char* name, const XML_Char** attrs) {
  self(user)->on_start(name, attrs);
}
void XMLCALL end_trampoline(void* user, const XML_Char* name) { self(user)->on_end(name); }
void XMLCALL text_trampoline(void* user, const XML_Char* data, int size) {
  self(user)->on_text(data, size);
}
void XMLCALL doctype_trampoline(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                                int) {
  self(user)->refuse("document type declaration");
}
void XMLCALL entity_trampoline(void* user, const XML_Char*, int, const XML_Char*, int,
                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  self(user)->refuse("entity declaration");
}

}  // namespace

XmlNs classify_namespace(std::string_view uri) {
  for (const auto& known : kNamespaces) {
    if (known.uri == uri) return known.ns;
  }
  return XmlNs::other;
}

// For "uri\x01row" the local name is "row". It points into expat's string, so a handler that keeps
// it past the call must copy it.
XmlName split_xml_name(const char* name) {
  const char* sep = std::strchr(name, kSeparator);
  if (sep == nullptr) return XmlName{XmlNs::none, std::string_view(name)};
  return XmlName{classify_namespace(std::string_view(name, static_cast<std::size_t>(sep - name))),
                 std::string_view(sep + 1)};
}

// The array alternates names and values and ends with a null name, hence the step of two. A
// namespaced attribute is listed as "uri\x01id", so asking for "id" does not find r:id.
const char* XmlAttrs::get(std::string_view name) const {
  for (const char** a = attrs_; *a != nullptr; a += 2) {
    if (name == *a) return a[1];
  }
  return nullptr;
}

const char* XmlAttrs::get(XmlNs ns, std::string_view local) const {
  for (const char** a = attrs_; *a != nullptr; a += 2) {
    // Names without a separator have no namespace, so asking this overload for XmlNs::none finds
    // nothing.
    if (std::strchr(*a, kSeparator) == nullptr) continue;
    XmlName n = split_xml_name(*a);
    if (n.ns == ns && n.local == local) return a[1];
  }
  return nullptr;
}

XmlReader::XmlReader(XmlHandler& handler, std::string file, std::string part)
    : parser_(XML_ParserCreateNS(nullptr, kSeparator)),
      handler_(handler),
      file_(std::move(file)),
      part_(std::move(part)) {
  if (parser_ == nullptr) throw Error(file_ + ": " + part_ + ": out of memory for the XML parser");
  auto* p = static_cast<XML_Parser>(parser_);
  // expat hands this pointer back to the trampolines, so the reader must stay at one address while
  // the parser lives.
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, start_trampoline, end_trampoline);
  XML_SetCharacterDataHandler(p, text_trampoline);
  XML_SetStartDoctypeDeclHandler(p, doctype_trampoline);
  XML_SetEntityDeclHandler(p, entity_trampoline);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::~XmlReader() { XML_ParserFree(static_cast<XML_Parser>(parser_)); }

long XmlReader::line() const {
  return static_cast<long>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(parser_)));
}

void XmlReader::fail(const std::string& message) const {
  throw Error(file_ + ": " + part_ + ": line " + std::to_string(line()) + ": " + message);
}

XmlName XmlReader::name_of(const char* name) {
  const std::size_t n = last_uri_.size();
  // strncmp alone would accept a URI that merely begins with the cached one; the separator at
  // position n proves that the whole URI matches.
  if (n > 0 && std::strncmp(name, last_uri_.data(), n) == 0 && name[n] == kSeparator) {
    return XmlName{last_ns_, std::string_view(name + n + 1)};
  }
  XmlName result = split_xml_name(name);
  if (result.ns != XmlNs::none) {
    // The local name starts one character after the separator, so this length is the URI's: 3 for
    // "uri\x01row".
    last_uri_.assign(name, static_cast<std::size_t>(result.local.data() - 1 - name));
    last_ns_ = result.ns;
  }
  return result;
}

void XmlReader::on_start(const char* name, const char** attrs) {
  // expat may still deliver some callbacks after XML_StopParser; they must not reach the handler
  // or replace the stored exception.
  if (stopped_) return;
  try {
    handler_.start(name_of(name), XmlAttrs(attrs));
  } catch (...) {
    pending_ = std::current_exception();
    stopped_ = true;
    XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
  }
}

void XmlReader::on_end(const char* name) {
  if (stopped_) return;
  try {
    handler_.end(name_of(name));
  } catch (...) {
    pending_ = std::current_exception();
    stopped_ = true;
    XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
  }
}

void XmlReader::on_text(const char* data, int size) {
  if (stopped_) return;
  try {
    handler_.text(std::string_view(data, static_cast<std::size_t>(size)));
  } catch (...) {
    pending_ = std::current_exception();
    stopped_ = true;
    XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
  }
}

void XmlReader::refuse(const char* what) {
  if (stopped_) return;
  try {
    // fail() throws here, while the parser still stands at the declaration, so the stored Error
    // carries the right line.
    fail(std::string(what) + " refused (workbook parts never carry one)");
  } catch (...) {
    pending_ = std::current_exception();
  }
  stopped_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void XmlReader::feed(const char* data, std::size_t size, bool last) {
  auto* p = static_cast<XML_Parser>(parser_);
  if (stopped_) {
    if (pending_) std::rethrow_exception(pending_);
    fail("parse stopped");
  }
  // expat takes int lengths; feed big pieces in slices.
  constexpr std::size_t kSlice = 1u << 30;
  // The body runs at least once, because an empty last piece must still reach XML_Parse to end the
  // document.
  do {
    std::size_t n = size < kSlice ? size : kSlice;
    // Only the slice that uses up the input may be final: 2.5 GiB goes in as 1, 1 and 0.5 GiB, and
    // just the third can carry the flag.
    bool final_piece = last && n == size;
    if (XML_Parse(p, data, static_cast<int>(n), final_piece ? XML_TRUE : XML_FALSE) !=
        XML_STATUS_OK) {
      // A stopped parse also fails here. The stored exception goes first and keeps its own type,
      // as expat would only report that parsing was aborted.
      if (pending_) std::rethrow_exception(pending_);
      fail(std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(p)));
    }
    data += n;
    size -= n;
  } while (size > 0);
}

void parse_xml(XmlHandler& handler, std::string_view xml, const std::string& file,
               const std::string& part) {
  XmlReader reader(handler, file, part);
  reader.feed(xml.data(), xml.size(), true);
}

}  // namespace xlsx
