#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xlsx/read/xml_reader.h"

namespace xlsx {

// Thrown by PlainXmlScanner for anything beyond the plain form. The caller then reads the part
// again from the start with XmlReader, which reads all of XML and names the line of a fault.
struct NotPlainXml {};

// A fast reader for the plain form of XML in which producers write large parts: an optional
// byte order mark and XML declaration (version 1.0, UTF-8), elements with attributes in either
// quote, namespace declarations on any element, character data with the five predefined
// entities and character references. Comments, processing instructions, CDATA sections,
// document type declarations, other encodings, names beyond ASCII and everything that is not
// well-formed are not plain: feed() throws NotPlainXml, possibly after some events.
//
// For plain input the handler sees what XmlReader would show it (character data may be split
// at other places), with one difference: a prefixed attribute keeps its qualified name
// ("x14ac:dyDescent"), so handlers that read attributes in a namespace need XmlReader.
// A handler may throw NotPlainXml itself to hand the part over to XmlReader.
class PlainXmlScanner {
 public:
  explicit PlainXmlScanner(XmlHandler& handler) : handler_(handler) {}

  // Scans the next piece of the part; `last` for the final piece (which may be empty).
  void feed(const char* data, std::size_t size, bool last);

  // A scanner that reads on from where `at` stands, with its open elements and namespaces, for
  // a stretch of the part that starts there and returns to the same depth without ever closing
  // an element open at the start: rows of one sheet read on several threads. REQUIRES:
  // at.between_tags().
  static PlainXmlScanner continuing(const PlainXmlScanner& at, XmlHandler& handler);
  // Scans one such stretch whole; throws NotPlainXml where it is not plain or does not end at
  // the depth it started at.
  void scan_stretch(char* data, std::size_t size);
  // Whether the scanner is inside the root element with nothing pending: where a stretch may
  // begin.
  bool between_tags() const { return stage_ == Stage::content && buffer_.empty(); }
  // The number of elements open.
  int depth() const { return depth_; }

 private:
  struct Binding {
    std::string prefix;  // empty for the default namespace
    std::string uri;
    XmlNs ns;
    int depth;  // of the element that declares it
  };
  struct Attribute {
    char* name;
    char* name_end;
    char* colon;  // in the name, or nullptr
    char* value;
    char* value_end;
  };
  struct Open {
    std::uint32_t name_end;  // in open_names_
    XmlNs ns;
    std::uint32_t local;  // offset of the local name within the qualified name
  };

  // Each returns the position after what it consumed, or nullptr when the piece ends first.
  char* declaration(char* p, char* end, bool last);
  // The text, start tag or end tag at p inside the root element; null where its bytes go past
  // `end`.
  char* content(char* p, char* end, bool last);
  char* start_tag(char* p, char* end);
  char* end_tag(char* p, char* end);
  char* text(char* p, char* end, bool last);

  XmlNs resolve(const char* prefix, std::size_t size) const;
  const Binding* binding(const char* prefix, std::size_t size) const;
  void bind(const Attribute& a);
  void close_element();

  enum class Stage : std::uint8_t { start, prolog, content, epilog };

  XmlHandler& handler_;
  std::string buffer_;
  int floor_ = 0;  // the depth below which a stretch never closes an element
  Stage stage_ = Stage::start;
  int depth_ = 0;
  std::vector<Binding> bindings_;
  XmlNs default_ns_ = XmlNs::none;
  std::string open_names_;  // the qualified names of the open elements, one after another
  std::vector<Open> open_;
  std::vector<Attribute> attributes_;
  std::vector<const char*> attrs_;
};

}  // namespace xlsx
