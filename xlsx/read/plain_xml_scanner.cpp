/*
 * Parses a narrow subset of XML and reports elements and text to a handler, throwing NotPlainXml
 * for whatever falls outside the subset. Bytes collect in one buffer and are decoded there in
 * place, which works because decoded output never grows longer than its source. A scanning step
 * returns the position after what it consumed, and nullptr or its own start when the piece ends
 * too early; feed then keeps the tail for the next call. A stage moves from declaration through
 * prolog and content to epilog, while stacks of open names and namespace bindings follow the
 * depth. Handler calls made before a throw are not taken back.
 */
#include "xlsx/read/plain_xml_scanner.h"

#include <array>
#include <cstring>
#include <string_view>

#include "xlsx/model/utf8.h"

namespace xlsx {
namespace {

// Being noreturn, it can end a branch in functions that must return a value, such as utf8_length
// and resolve.
[[noreturn]] void not_plain() { throw NotPlainXml{}; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Names are ASCII only: any other byte ends the name in scan_name, and the caller then refuses it
// as a wrong delimiter.
bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bytes that end a run of character data that needs no attention: markup, references, ']' (of
// "]]>"), carriage returns, other control characters and every byte beyond ASCII.
constexpr std::array<bool, 256> text_stops = [] {
  std::array<bool, 256> stops{};
  for (int c = 0; c < 256; ++c) {
    stops[c] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == ']';
  }
  stops['\t'] = false;
  stops['\n'] = false;
  return stops;
}();

// Needed for numeric references, which can name code points that no raw byte check sees: "&#0;"
// and "&#xD800;" are both refused through it.
bool is_xml_char(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the UTF-8 sequence of one XML character at `p`; 0 when the piece ends inside
// it. Malformed sequences, surrogates and U+FFFE/U+FFFF are not plain.
std::size_t utf8_length(const char* p, const char* end) {
  const auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
  const unsigned c = b(0);
  std::size_t n = 0;
  // The range of the second byte is narrowed for four lead bytes: E0 and F0 would otherwise allow
  // overlong forms, ED surrogates, and F4 code points above U+10FFFF.
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    not_plain();
  }
  // Must come before the later bytes are read, since they may lie beyond the piece.
  if (static_cast<std::size_t>(end - p) < n) return 0;
  if (b(1) < lo || b(1) > hi) not_plain();
  for (std::size_t i = 2; i < n; ++i) {
    if ((b(static_cast<int>(i)) & 0xC0) != 0x80) not_plain();
  }
  if (c == 0xEF && b(1) == 0xBF && (b(2) == 0xBE || b(2) == 0xBF)) not_plain();
  return n;
}

// The longest reference read here, "&#x0010FFFF;" with room for a few leading zeros.
constexpr std::size_t longest_reference = 16;

// Decodes the reference at `p` ('&') into `out`, which never runs ahead of `p`. Returns the
// position after it, or nullptr when the piece ends inside it.
const char* decode_reference(const char* p, const char* end, char*& out) {
  const std::size_t room = static_cast<std::size_t>(end - p);
  const void* found = std::memchr(p, ';', room < longest_reference ? room : longest_reference);
  if (found == nullptr) {
    // With fewer than 16 bytes at hand the semicolon may still arrive; with 16 and none among them
    // the reference is refused, so a stray '&' cannot hold back input without end.
    if (room < longest_reference) return nullptr;
    not_plain();
  }
  const char* semi = static_cast<const char*>(found);
  const std::string_view name(p + 1, static_cast<std::size_t>(semi - p - 1));
  char c = 0;
  if (name == "lt") {
    c = '<';
  } else if (name == "gt") {
    c = '>';
  } else if (name == "amp") {
    c = '&';
  } else if (name == "quot") {
    c = '"';
  } else if (name == "apos") {
    c = '\'';
  }
  if (c != 0) {
    *out++ = c;
    return semi + 1;
  }
  // Only the five predefined entities and numeric references are known, so any other name is
  // refused here.
  if (name.size() < 2 || name[0] != '#') not_plain();
  std::uint32_t code = 0;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) not_plain();
  for (char d : digits) {
    std::uint32_t v = 0;
    if (d >= '0' && d <= '9') {
      v = static_cast<std::uint32_t>(d - '0');
    } else if (hex && d >= 'a' && d <= 'f') {
      v = static_cast<std::uint32_t>(d - 'a' + 10);
    } else if (hex && d >= 'A' && d <= 'F') {
      v = static_cast<std::uint32_t>(d - 'A' + 10);
    } else {
      not_plain();
    }
    code = code * (hex ? 16 : 10) + v;
    // Checked after each digit, so code is at most 0x10FFFF before the next multiplication and
    // cannot overflow 32 bits. For "&#x41;" it goes 4, then 4 * 16 + 1 = 65, the letter A.
    if (code > 0x10FFFF) not_plain();
  }
  if (!is_xml_char(code)) not_plain();
  out = put_utf8(out, code);
  return semi + 1;
}

// Decodes an attribute value in place: references, and white space normalized to spaces.
// Returns its new end.
char* decode_attribute(char* p, char* end) {
  // The write position trails the read position. White space written literally turns into a space,
  // but a reference such as "&#10;" is stored as a real line feed, because decode_reference writes
  // its result without normalizing it.
  char* out = p;
  while (p < end) {
    const char c = *p;
    if (c == '&') {
      p = const_cast<char*>(decode_reference(p, end, out));
      // The whole value is present by now, so an unfinished reference cannot be completed by later
      // input.
      if (p == nullptr) not_plain();
    } else if (c == '<') {
      not_plain();
    } else if (c == '\r') {
      *out++ = ' ';
      // CRLF becomes one space, not two.
      p += p + 1 < end && p[1] == '\n' ? 2 : 1;
    } else if (c == '\t' || c == '\n') {
      *out++ = ' ';
      ++p;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      not_plain();
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t n = utf8_length(p, end);
      if (n == 0) not_plain();
      std::memmove(out, p, n);
      out += n;
      p += n;
    } else {
      *out++ = c;
      ++p;
    }
  }
  return out;
}

// A qualified name at `p`: NCName, optionally "prefix:NCName". Returns its end (nullptr when
// the piece ends inside it) and sets `colon`.
char* scan_name(char* p, char* end, char*& colon) {
  colon = nullptr;
  if (p == end) return nullptr;
  if (!is_name_start(*p)) not_plain();
  ++p;
  while (true) {
    // A name that touches the end of the piece may go on in the next one, so it is not accepted
    // yet.
    if (p == end) return nullptr;
    if (is_name_char(*p)) {
      // A second colon is not consumed: it ends the name, and callers refuse it because they
      // expect white space, '=', '/' or '>' there.
      ++p;
    } else if (*p == ':' && colon == nullptr) {
      colon = p++;
      if (p == end) return nullptr;
      if (!is_name_start(*p)) not_plain();
    } else {
      return p;
    }
  }
}

char* skip_space(char* p, char* end) {
  while (p < end && is_space(*p)) ++p;
  return p;
}

bool starts_with(const char* p, const char* end, std::string_view s) {
  return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One pseudo-attribute of the XML declaration, after white space: name="value". Returns the
// value, or an empty view when the next thing is not `name`.
std::string_view pseudo_attribute(const char*& p, const char* end, std::string_view name) {
  const char* q = p;
  while (q < end && is_space(*q)) ++q;
  // Leaves `p` untouched, so the caller can try the next name from the same place.
  if (q == p || !starts_with(q, end, name)) return {};
  q += name.size();
  while (q < end && is_space(*q)) ++q;
  if (q == end || *q != '=') not_plain();
  ++q;
  while (q < end && is_space(*q)) ++q;
  if (q == end || (*q != '"' && *q != '\'')) not_plain();
  const char quote = *q++;
  const char* value = q;
  while (q < end && *q != quote) ++q;
  // An empty value is refused, which keeps the empty view free to mean that the attribute is
  // absent.
  if (q == end || q == value) not_plain();
  p = q + 1;
  return std::string_view(value, static_cast<std::size_t>(q - value));
}

}  // namespace

// Appends the piece and runs steps until one cannot go on. Appending may move the buffer and the
// final erase shifts it, so views handed to the handler hold only during the call that receives
// them.
void PlainXmlScanner::feed(const char* data, std::size_t size, bool last) {
  buffer_.append(data, size);
  char* const begin = buffer_.data();
  char* const end = begin + buffer_.size();
  char* p = begin;
  while (p < end) {
    char* next = nullptr;
    switch (stage_) {
      case Stage::start:
        next = declaration(p, end, last);
        // The stage is already prolog here, so the loop comes round to that case with the same
        // `p`.
        if (next == p) continue;  // no declaration: on to the prolog
        break;
      case Stage::prolog:
      case Stage::epilog:
        next = skip_space(p, end);
        // White space was skipped or the piece is used up; the next round looks at what follows.
        if (next == end || next != p) break;
        if (stage_ == Stage::epilog) not_plain();
        if (*p != '<') not_plain();
        if (end - p < 2) {
          next = nullptr;
          break;
        }
        if (p[1] == '?' || p[1] == '!' || p[1] == '/') not_plain();
        // Set before the tag is read because a self-closing root moves the stage to epilog inside
        // start_tag. An incomplete tag puts prolog back.
        stage_ = Stage::content;
        next = start_tag(p, end);
        if (next == nullptr) stage_ = Stage::prolog;
        break;
      case Stage::content:
        next = content(p, end, last);
        break;
    }
    if (next == nullptr || next == p) break;
    p = next;
  }
  // At the end nothing may be left over and the root must be closed; empty input fails here too,
  // as its stage is still start.
  if (last && (p != end || stage_ != Stage::epilog)) not_plain();
  // Keeps only the unread tail, which the next call completes and scans again from its beginning.
  buffer_.erase(0, static_cast<std::size_t>(p - begin));
}

// Makes a scanner that starts in the middle of a document with another's open elements and
// namespaces, but its own handler. Its floor is the depth at that point, so end_tag refuses to
// close elements opened earlier. Buffered bytes are not taken over.
PlainXmlScanner PlainXmlScanner::continuing(const PlainXmlScanner& at, XmlHandler& handler) {
  PlainXmlScanner s(handler);
  s.stage_ = at.stage_;
  s.depth_ = at.depth_;
  s.floor_ = at.depth_;
  s.bindings_ = at.bindings_;
  s.default_ns_ = at.default_ns_;
  s.open_names_ = at.open_names_;
  s.open_ = at.open_;
  return s;
}

// Needs at least one byte at `p`. Comments, CDATA sections and processing instructions are
// refused, as only tags and character data are plain.
char* PlainXmlScanner::content(char* p, char* end, bool last) {
  if (*p != '<') return text(p, end, last);
  if (end - p < 2) return nullptr;
  if (p[1] == '/') return end_tag(p, end);
  if (p[1] == '?' || p[1] == '!') not_plain();
  return start_tag(p, end);
}

// Scans a stretch directly in the caller's memory, which is overwritten by the decoding. The
// stretch must be complete in itself: a step that makes no progress is refused, since no further
// bytes will come.
void PlainXmlScanner::scan_stretch(char* data, std::size_t size) {
  char* p = data;
  char* const end = data + size;
  while (p < end) {
    char* const next = content(p, end, false);
    if (next == nullptr || next == p) not_plain();
    p = next;
  }
  // Every element opened in the stretch must be closed in it as well.
  if (depth_ != floor_) not_plain();
}

char* PlainXmlScanner::declaration(char* p, char* end, bool last) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  constexpr std::string_view open = "<?xml";
  // Wait for enough bytes to tell a byte order mark and a declaration apart.
  if (!last && static_cast<std::size_t>(end - p) < bom.size() + open.size() + 1) return nullptr;
  if (starts_with(p, end, bom)) p += bom.size();
  // Set early for the returns without a declaration, and put back to start below when the closing
  // "?>" has not arrived.
  stage_ = Stage::prolog;
  if (!starts_with(p, end, open) || end - p < 6 || !is_space(p[open.size()])) return p;

  const char* close = nullptr;
  for (const char* q = p; q + 1 < end; ++q) {
    if (q[0] == '?' && q[1] == '>') {
      close = q;
      break;
    }
  }
  if (close == nullptr) {
    if (last) not_plain();
    stage_ = Stage::start;
    return nullptr;
  }
  const char* q = p + open.size();
  // The calls follow the order the declaration prescribes. An attribute out of order or unknown is
  // not consumed, so `q` stops short of `close` and the check below refuses it.
  if (pseudo_attribute(q, close, "version") != "1.0") not_plain();
  const std::string_view encoding = pseudo_attribute(q, close, "encoding");
  if (!encoding.empty() && !equals_ignoring_case(encoding, "UTF-8")) not_plain();
  const std::string_view standalone = pseudo_attribute(q, close, "standalone");
  if (!standalone.empty() && standalone != "yes" && standalone != "no") not_plain();
  while (q < close && is_space(*q)) ++q;
  if (q != close) not_plain();
  return const_cast<char*>(close) + 2;
}

// Works in two passes. The first only records where names and values lie and may return nullptr at
// any point, with the buffer unchanged for another try. The second decodes, binds namespaces and
// calls the handler once the closing '>' has been seen.
char* PlainXmlScanner::start_tag(char* p, char* end) {
  char* colon = nullptr;
  char* name = p + 1;
  char* q = scan_name(name, end, colon);
  if (q == nullptr) return nullptr;
  char* const name_end = q;
  char* const name_colon = colon;

  attributes_.clear();
  bool self_closing = false;
  while (true) {
    char* after_space = skip_space(q, end);
    if (after_space == end) return nullptr;
    const bool spaced = after_space != q;
    q = after_space;
    if (*q == '>') {
      ++q;
      break;
    }
    if (*q == '/') {
      if (q + 1 == end) return nullptr;
      if (q[1] != '>') not_plain();
      self_closing = true;
      q += 2;
      break;
    }
    if (!spaced) not_plain();
    Attribute a{};
    a.name = q;
    q = scan_name(q, end, a.colon);
    if (q == nullptr) return nullptr;
    a.name_end = q;
    q = skip_space(q, end);
    if (q == end) return nullptr;
    if (*q != '=') not_plain();
    q = skip_space(q + 1, end);
    if (q == end) return nullptr;
    if (*q != '"' && *q != '\'') not_plain();
    a.value = q + 1;
    // Searching for the matching quote lets a value contain '>' without ending the tag.
    auto* close =
        static_cast<char*>(std::memchr(a.value, *q, static_cast<std::size_t>(end - a.value)));
    if (close == nullptr) return nullptr;
    a.value_end = close;
    q = close + 1;
    attributes_.push_back(a);
  }

  // The tag is whole: from here on it is decoded in place.
  const int depth = depth_ + 1;
  attrs_.clear();
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    Attribute& a = attributes_[i];
    const std::string_view an(a.name, static_cast<std::size_t>(a.name_end - a.name));
    for (std::size_t j = 0; j < i; ++j) {
      const Attribute& b = attributes_[j];
      if (same_name(an, std::string_view(b.name, static_cast<std::size_t>(b.name_end - b.name)))) {
        not_plain();
      }
    }
    // The decoded value is no longer than the raw one, so the terminator written at its end lands
    // at the latest on the closing quote.
    a.value_end = decode_attribute(a.value, a.value_end);
    *a.value_end = '\0';
    if (an == "xmlns" || an.starts_with("xmlns:")) {
      bind(a);
      // bind stores depth 0; the depth of this element, not yet in depth_, is filled in so that
      // close_element drops the binding with it.
      bindings_.back().depth = depth;
    }
  }
  // A separate loop, because a prefix may be used before the attribute in the same tag that
  // declares it. Namespace declarations themselves are not passed on.
  for (Attribute& a : attributes_) {
    const std::string_view an(a.name, static_cast<std::size_t>(a.name_end - a.name));
    if (an == "xmlns" || an.starts_with("xmlns:")) continue;
    if (a.colon != nullptr) {
      // A prefixed attribute: its prefix must be bound, and no other attribute may have the
      // same namespace and local name.
      const std::string_view prefix(a.name, static_cast<std::size_t>(a.colon - a.name));
      const std::string_view local(a.colon + 1, static_cast<std::size_t>(a.name_end - a.colon - 1));
      if (prefix != "xml" && binding(a.name, prefix.size()) == nullptr) not_plain();
      for (const Attribute& b : attributes_) {
        if (&b == &a || b.colon == nullptr) continue;
        const std::string_view bp(b.name, static_cast<std::size_t>(b.colon - b.name));
        const std::string_view bl(b.colon + 1, static_cast<std::size_t>(b.name_end - b.colon - 1));
        if (bl == local && bp != prefix && bp != "xmlns" && prefix != "xmlns") {
          const Binding* x = binding(a.name, prefix.size());
          const Binding* y = binding(b.name, bp.size());
          // Two prefixes bound to one URI make "a:x" and "b:x" the same attribute. The prefix
          // "xml" has no stored binding, so a clash of local names with it is refused as well.
          if (x == nullptr || y == nullptr || x->uri == y->uri) not_plain();
        }
      }
    }
    *a.name_end = '\0';
    attrs_.push_back(a.name);
    attrs_.push_back(a.value);
  }
  // The list alternates names and values, and the null pointer marks its end.
  attrs_.push_back(nullptr);

  const std::size_t prefix_size =
      name_colon != nullptr ? static_cast<std::size_t>(name_colon - name) : 0;
  // Resolved after the attributes, so that an element can use a namespace it declares itself.
  const XmlNs ns = resolve(name, prefix_size);
  const std::size_t local = name_colon != nullptr ? prefix_size + 1 : 0;
  const std::string_view qname(name, static_cast<std::size_t>(name_end - name));
  // Names are copied, since the buffer may have moved by the time the end tag arrives. They lie
  // end to end: "sheet" then "row" gives "sheetrow" with name_end 5 and 8.
  open_names_.append(qname);
  open_.push_back(
      Open{static_cast<std::uint32_t>(open_names_.size()), ns, static_cast<std::uint32_t>(local)});
  depth_ = depth;
  const XmlName element{ns, qname.substr(local)};
  handler_.start(element, XmlAttrs(attrs_.data()));
  if (self_closing) {
    // A self-closing tag reports start and end, so the handler sees the same calls as for an empty
    // pair of tags.
    handler_.end(element);
    close_element();
  }
  return q;
}

char* PlainXmlScanner::end_tag(char* p, char* end) {
  char* colon = nullptr;
  char* name = p + 2;
  char* q = scan_name(name, end, colon);
  if (q == nullptr) return nullptr;
  const std::string_view qname(name, static_cast<std::size_t>(q - name));
  q = skip_space(q, end);
  if (q == end) return nullptr;
  if (*q != '>') not_plain();
  // Elements at or below the floor belong to the scanner this one continues; at floor 0 this
  // catches an end tag with nothing open.
  if (open_.size() <= static_cast<std::size_t>(floor_)) not_plain();
  const Open& top = open_.back();
  // A name begins where the one below it ends, and the first begins at 0.
  const std::size_t start = open_.size() > 1 ? open_[open_.size() - 2].name_end : 0;
  if (!same_name(std::string_view(open_names_).substr(start, top.name_end - start), qname))
    not_plain();
  // The namespace and local offset come from the start tag, so nothing is resolved again; this
  // must precede close_element, which pops `top`.
  handler_.end(XmlName{top.ns, qname.substr(top.local)});
  close_element();
  return q + 1;
}

// Undoes what start_tag pushed for the innermost element. It compares bindings with depth_, so the
// depth may be lowered only afterwards.
void PlainXmlScanner::close_element() {
  open_.pop_back();
  open_names_.resize(open_.empty() ? 0 : open_.back().name_end);
  bool rebound = false;
  while (!bindings_.empty() && bindings_.back().depth == depth_) {
    bindings_.pop_back();
    rebound = true;
  }
  // default_ns_ is a cached lookup of the empty prefix, so it is found anew once a binding goes:
  // an outer default comes back into force, or none.
  if (rebound) {
    const Binding* d = binding("", 0);
    default_ns_ = d != nullptr ? d->ns : XmlNs::none;
  }
  if (--depth_ == 0) stage_ = Stage::epilog;
}

// Decodes character data in place and reports what is complete. Text between two tags may reach
// the handler in several calls when pieces split it. For "a&amp;b" the run "a" stays, '&' is
// written after it, and "b" is moved down beside it.
char* PlainXmlScanner::text(char* p, char* end, bool last) {
  char* out = p;
  char* q = p;
  while (q < end) {
    char* run = q;
    while (q < end && !text_stops[static_cast<unsigned char>(*q)]) ++q;
    // Nothing needs moving until a reference or CRLF has shortened the text.
    if (out != run) std::memmove(out, run, static_cast<std::size_t>(q - run));
    out += q - run;
    if (q == end) break;
    const char c = *q;
    if (c == '<') break;
    if (c == '&') {
      const char* after = decode_reference(q, end, out);
      if (after == nullptr) {
        if (last) not_plain();
        break;
      }
      q = const_cast<char*>(after);
    } else if (c == ']') {
      // "]]>" is not allowed in text, so a ']' near the end of a piece waits until two more bytes
      // can tell.
      if (end - q < 3 && !last) break;
      if (end - q >= 3 && q[1] == ']' && q[2] == '>') not_plain();
      *out++ = *q++;
    } else if (c == '\r') {
      // The line feed of a CRLF may be in the next piece; deciding now would turn one line break
      // into two.
      if (q + 1 == end && !last) break;
      *out++ = '\n';
      q += q + 1 < end && q[1] == '\n' ? 2 : 1;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      not_plain();
    } else {
      const std::size_t n = utf8_length(q, end);
      if (n == 0) {
        if (last) not_plain();
        break;
      }
      if (out != q) std::memmove(out, q, n);
      out += n;
      q += n;
    }
  }
  // No call is made for empty text, as when the piece holds only the start of a reference; `q`
  // then equals `p` and feed waits.
  if (out != p) handler_.text(std::string_view(p, static_cast<std::size_t>(out - p)));
  return q;
}

const PlainXmlScanner::Binding* PlainXmlScanner::binding(const char* prefix,
                                                         std::size_t size) const {
  const std::string_view wanted(prefix, size);
  // Searches from the newest binding, so an inner declaration hides an outer one with the same
  // prefix.
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (it->prefix == wanted) return &*it;
  }
  return nullptr;
}

XmlNs PlainXmlScanner::resolve(const char* prefix, std::size_t size) const {
  // Without a prefix the cached default applies, which may be none; an unbound prefix is refused.
  if (size == 0) return default_ns_;
  const Binding* b = binding(prefix, size);
  if (b == nullptr || b->uri.empty()) not_plain();
  return b->ns;
}

// Records one namespace declaration, whose value must already be decoded. Prefix and URI are
// copied into strings because they outlive the buffer's contents.
void PlainXmlScanner::bind(const Attribute& a) {
  const std::string_view name(a.name, static_cast<std::size_t>(a.name_end - a.name));
  const std::string_view uri(a.value, static_cast<std::size_t>(a.value_end - a.value));
  // Skips the six characters of "xmlns:"; a plain "xmlns" yields the empty prefix that stands for
  // the default.
  const std::string_view prefix = a.colon != nullptr ? name.substr(6) : std::string_view();
  // The reserved prefixes and an empty prefixed namespace are left to the full parser.
  if (prefix == "xml" || prefix == "xmlns" || (a.colon != nullptr && uri.empty())) not_plain();
  if (uri == "http://www.w3.org/XML/1998/namespace" || uri == "http://www.w3.org/2000/xmlns/") {
    not_plain();
  }
  // An empty URI is possible only for the default here, and xmlns="" switches it off for the
  // element and its content.
  const XmlNs ns = uri.empty() ? XmlNs::none : classify_namespace(uri);
  bindings_.push_back(Binding{std::string(prefix), std::string(uri), ns, 0});
  if (prefix.empty()) default_ns_ = ns;
}

}  // namespace xlsx
