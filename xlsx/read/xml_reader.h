#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// A streaming XML reader over expat with namespace processing: handlers see each element as a
// known namespace and a local name, so any prefix (or none) reads the same, and Strict namespaces
// read as their transitional twins. Document type declarations are refused outright, so no entity
// is ever expanded and nothing outside the part is fetched.
namespace xlsx {

// Compares two XML names in line. Readers meet millions of short names, and a library call per
// comparison costs more than the comparison.
inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

enum class XmlNs : std::uint8_t {
  none,           // no namespace
  main,           // SpreadsheetML main (transitional or Strict)
  rel,            // office document relationships (r:id and friends)
  package_rel,    // package relationships (.rels parts)
  content_types,  // [Content_Types].xml
  core,           // core properties
  dc,             // Dublin Core elements (dc:creator)
  other,
};

// The namespace a URI stands for.
XmlNs classify_namespace(std::string_view uri);

struct XmlName {
  XmlNs ns = XmlNs::none;
  std::string_view local;
  bool is(XmlNs n, std::string_view l) const { return ns == n && local == l; }
};

// The attributes of one start tag, valid only during the handler call.
class XmlAttrs {
 public:
  explicit XmlAttrs(const char** attrs) : attrs_(attrs) {}
  // The value of an attribute without a namespace ("r", "t", "s"), or nullptr.
  const char* get(std::string_view name) const;
  // The value of a namespaced attribute such as r:id, or nullptr.
  const char* get(XmlNs ns, std::string_view local) const;
  const char** raw() const { return attrs_; }

 private:
  const char** attrs_;
};

// Splits expat's "uri<sep>local" into a name.
XmlName split_xml_name(const char* name);

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(const XmlName& name, const XmlAttrs& attrs) = 0;
  virtual void end(const XmlName& name) = 0;
  // Character data, possibly in several pieces for one text node.
  virtual void text(std::string_view) {}
};

// One parse of one part. Errors (malformed XML, a refused declaration or an exception thrown by a
// handler) surface from feed() as Error naming `file`, `part` and the line.
class XmlReader {
 public:
  XmlReader(XmlHandler& handler, std::string file, std::string part);
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Parses the next piece of the part; `last` for the final piece (which may be empty).
  void feed(const char* data, std::size_t size, bool last);
  // Throws Error naming the file, the part and the current line.
  [[noreturn]] void fail(const std::string& message) const;
  long line() const;
  const std::string& file() const { return file_; }
  const std::string& part() const { return part_; }

  // For the expat trampolines only.
  void on_start(const char* name, const char** attrs);
  void on_end(const char* name);
  void on_text(const char* data, int size);
  void refuse(const char* what);

 private:
  XmlName name_of(const char* expat_name);

  void* parser_;
  // The namespace URI met last and what it stands for: parts use one or two namespaces, so most
  // names match it with one comparison.
  std::string last_uri_;
  XmlNs last_ns_ = XmlNs::none;
  XmlHandler& handler_;
  std::string file_;
  std::string part_;
  std::exception_ptr pending_;
  bool stopped_ = false;
};

// Parses a whole part held in memory.
void parse_xml(XmlHandler& handler, std::string_view xml, const std::string& file,
               const std::string& part);

}  // namespace xlsx
