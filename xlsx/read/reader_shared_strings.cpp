/*
 * Streams the shared-string part through the XML parser and collects one text for each si element.
 * Character data can arrive in pieces, so it gathers in a buffer that is stored when the si
 * closes. An si without text still adds an empty entry, because cells refer to strings by
 * position.
 */
#include "xlsx/read/reader_shared_strings.h"

#include <cstdlib>

#include "xlsx/read/reader_values.h"
#include "xlsx/read/xml_reader.h"

namespace xlsx {
namespace {

class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(std::vector<Text>& out) : out_(out) {}

  void start(const XmlName& name, const XmlAttrs& attrs) override {
    if (name.ns != XmlNs::main) return;
    if (name.local == "si") {
      in_si_ = true;
      current_.clear();
    } else if (name.local == "sst" && attrs.get("uniqueCount") != nullptr) {
      // A hint only; a lying count must not make the reader reserve without bound.
      unsigned long long n = std::strtoull(attrs.get("uniqueCount"), nullptr, 10);
      if (n < (1u << 20)) out_.reserve(n);
    } else if (name.local == "rPh") {
      ++phonetic_depth_;
    } else if (name.local == "t") {
      // An rPh holds t elements of its own, and only the depth count tells those from the base
      // text.
      in_t_ = in_si_ && phonetic_depth_ == 0;
    }
  }

  void end(const XmlName& name) override {
    if (name.ns != XmlNs::main) return;
    if (name.local == "si") {
      // Decoding waits for the whole string, since an escape may be split between two pieces.
      decode_xml_escapes(current_);
      out_.emplace_back(current_);
      current_.clear();
      in_si_ = false;
    } else if (name.local == "rPh") {
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name.local == "t") {
      in_t_ = false;
    }
  }

  void text(std::string_view data) override {
    if (in_t_) current_.append(data);
  }

 private:
  std::vector<Text>& out_;
  std::string current_;
  bool in_si_ = false;
  bool in_t_ = false;
  int phonetic_depth_ = 0;
};

}  // namespace

std::vector<Text> read_shared_strings(const ZipPackage& package, const std::string& part) {
  std::vector<Text> out;
  if (part.empty() || !package.has(part)) return out;
  SharedStringsHandler handler(out);
  XmlReader reader(handler, package.file(), part);
  package.stream(part, [&reader](const char* data, std::size_t n) { reader.feed(data, n, false); });
  // This call carries no bytes and only marks the end of the input.
  reader.feed("", 0, true);
  return out;
}

}  // namespace xlsx
