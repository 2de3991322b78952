#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Building XML text fast: escaping for element text and attribute values, number formatting and a
// buffer that hands its content on in large pieces, so a part of any size streams through a
// bounded amount of memory.
namespace xlsx {

// The most characters a cell holds in the applications (counted in UTF-16 code units).
inline constexpr std::size_t kMaxCellTextLength = 32767;

// Appends `text` as element content. XML escaping, plus the workbook text escapes: a character
// that XML 1.0 forbids (C0 controls other than tab and line feed, U+FFFE, U+FFFF) and the
// carriage return (which XML parsers would turn into a line feed) are written as `_xHHHH_`; a
// literal `_xHHHH_` sequence in the text gets its underscore written as `_x005F_`, so the text
// reads back unchanged. Bytes that are not valid UTF-8 are written as U+FFFD.
void append_text(std::string& out, std::string_view text);

// Appends `value` as an attribute value (for double quotes). Tab, line feed and carriage return
// become character references so they survive attribute normalisation; other characters that
// XML 1.0 forbids and invalid UTF-8 become U+FFFD.
void append_attr(std::string& out, std::string_view value);

// Whether a text needs xml:space="preserve" to keep leading or trailing white space.
bool needs_space_preserve(std::string_view text);

// The byte length of the longest prefix of `text` that holds at most kMaxCellTextLength UTF-16
// code units without splitting a character.
std::size_t cell_text_length(std::string_view text);

// Appends the shortest decimal text that reads back as the same double. REQUIRES: finite.
void append_double(std::string& out, double value);
void append_int(std::string& out, std::int64_t value);

// Element-by-element XML output into a buffer. When the buffer grows past `chunk_size`, it is
// handed to `sink`, which takes its content and leaves it empty (possibly with capacity to reuse).
// finish() hands on the rest.
class XmlWriter {
 public:
  using Sink = std::function<void(std::string&)>;
  explicit XmlWriter(Sink sink, std::size_t chunk_size = std::size_t{1} << 20);

  // `<?xml ...?>` declaration with UTF-8 and standalone="yes".
  void declaration();
  // `<name` : attributes follow, then close() or end_empty().
  void open(std::string_view name) {
    buf_ += '<';
    buf_ += name;
  }
  // `<name xmlns="ns"` and, when given, ` xmlns:r="rel_ns"`: a part's root element, open for
  // attributes like open().
  void root(std::string_view name, std::string_view ns, std::string_view rel_ns = {}) {
    open(name);
    attr("xmlns", ns);
    if (!rel_ns.empty()) attr("xmlns:r", rel_ns);
  }
  void close() { buf_ += '>'; }
  void end_empty() { buf_ += "/>"; }
  void end(std::string_view name) {
    buf_ += "</";
    buf_ += name;
    buf_ += '>';
    maybe_flush();
  }
  void attr(std::string_view name, std::string_view value);
  void attr(std::string_view name, const char* value) { attr(name, std::string_view(value)); }
  void attr(std::string_view name, std::int64_t value);
  void attr(std::string_view name, int value) { attr(name, static_cast<std::int64_t>(value)); }
  void attr(std::string_view name, std::uint32_t value) {
    attr(name, static_cast<std::int64_t>(value));
  }
  void attr(std::string_view name, std::size_t value) {
    attr(name, static_cast<std::int64_t>(value));
  }
  void attr_double(std::string_view name, double value);
  void attr_bool(std::string_view name, bool value) { attr(name, value ? "1" : "0"); }
  // `<name>text</name>` with escaped text.
  void text_element(std::string_view name, std::string_view text);
  void text(std::string_view text) { append_text(buf_, text); }
  void raw(std::string_view xml) { buf_ += xml; }

  // The buffer itself, for hot loops that append directly; call maybe_flush() now and then.
  std::string& buffer() { return buf_; }
  void maybe_flush() {
    if (buf_.size() >= chunk_size_) flush();
  }
  void finish() { flush(); }
  // Hands on what is buffered and then `text`, taking its content (it may keep capacity).
  void put(std::string& text) {
    flush();
    if (!text.empty()) sink_(text);
  }

 private:
  void flush();

  Sink sink_;
  std::size_t chunk_size_;
  std::string buf_;
};

}  // namespace xlsx
