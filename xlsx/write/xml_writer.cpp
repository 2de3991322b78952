/*
 * Produces XML text in a growing buffer and passes it to a sink in large pieces. The append
 * functions do the escaping and number formatting on any string, and XmlWriter's methods build
 * elements from them on its own buffer. Both escapers copy unchanged bytes in runs and interrupt a
 * run only where something must be replaced. XmlWriter does not track open elements, so callers
 * must pair open(), close() and end() themselves and call finish() to hand on the last piece.
 */
#include "xlsx/write/xml_writer.h"

#include <array>
#include <charconv>

namespace xlsx {
namespace {

// For each ASCII byte: 0 plain, 1 needs attention in element text.
constexpr std::array<std::uint8_t, 128> make_text_table() {
  // The carriage return stays flagged with the other control characters. The underscore is flagged
  // although it is usually plain, because append_text has to look ahead before it can decide.
  std::array<std::uint8_t, 128> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['\t'] = 0;
  t['\n'] = 0;
  t['&'] = 1;
  t['<'] = 1;
  t['>'] = 1;
  t['_'] = 1;
  return t;
}
constexpr auto kTextTable = make_text_table();

constexpr char kHex[] = "0123456789ABCDEF";

// Writes four hex digits, so `code` must fit in 16 bits: 0x0D becomes "_x000D_".
void append_x_escape(std::string& out, std::uint32_t code) {
  out += "_x";
  out += kHex[(code >> 12) & 0xF];
  out += kHex[(code >> 8) & 0xF];
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
  out += '_';
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" starting at text[i].
bool is_x_escape_at(std::string_view text, std::size_t i) {
  // The length test comes first and guards the seven index reads after it.
  return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && is_hex(text[i + 2]) &&
         is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_';
}

// Decodes one UTF-8 sequence at text[i] (a byte >= 0x80). Returns its length, or 0 when invalid;
// `code` receives the code point.
std::size_t utf8_sequence(std::string_view text, std::size_t i, std::uint32_t& code) {
  // The lead bytes C0, C1 and F5 to FF can't start a valid sequence and fall to the last branch,
  // as do stray continuation bytes. For E3 81 82 the code grows from 3 to 0xC1 to 0x3042.
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len;
  std::uint32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    code = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    code = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    code = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // `min` rejects overlong forms, such as E0 80 80, which would decode to 0. Surrogates are not
  // characters in UTF-8 and are refused as well.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void append_text(std::string& out, std::string_view text) {
  std::size_t run = 0;  // start of the pending run of bytes copied as they are
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // An underscore is copied unless it begins a full escape pattern: "a_b" stays as it is,
      // while "_x0041_" becomes "_x005F_x0041_".
      if (kTextTable[c] == 0 || (c == '_' && !is_x_escape_at(text, i))) {
        ++i;
        continue;
      }
      out.append(text.data() + run, i - run);
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '_':
          out += "_x005F_";
          break;
        default:
          append_x_escape(out, c);
      }
      run = ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t len = utf8_sequence(text, i, code);
    if (len != 0 && code != 0xFFFE && code != 0xFFFF) {
      i += len;
      continue;
    }
    out.append(text.data() + run, i - run);
    // An invalid sequence advances by one byte only, so a valid character right after it is not
    // swallowed. A cut-off E3 81 before "a" gives two replacement characters and then "a".
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      append_x_escape(out, code);
      i += len;
    }
    run = i;
  }
  out.append(text.data() + run, text.size() - run);
}

// The `_xHHHH_` form is not applied here; a caller that needs it in an attribute must escape the
// value beforehand.
void append_attr(std::string& out, std::string_view value) {
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < value.size()) {
    const auto c = static_cast<unsigned char>(value[i]);
    const char* rep = nullptr;
    std::size_t skip = 1;
    if (c < 0x80) {
      switch (c) {
        case '&':
          rep = "&amp;";
          break;
        case '<':
          rep = "&lt;";
          break;
        case '>':
          rep = "&gt;";
          break;
        case '"':
          rep = "&quot;";
          break;
        case '\t':
          rep = "&#9;";
          break;
        case '\n':
          rep = "&#10;";
          break;
        case '\r':
          rep = "&#13;";
          break;
        default:
          // The view covers a whole string literal, so its data() is null-terminated and can serve
          // as a C string.
          if (c < 0x20) rep = kReplacement.data();
      }
    } else {
      std::uint32_t code = 0;
      const std::size_t len = utf8_sequence(value, i, code);
      if (len == 0 || code == 0xFFFE || code == 0xFFFF) {
        rep = kReplacement.data();
        // U+FFFE and U+FFFF are valid three-byte sequences and are replaced as a unit, by one
        // U+FFFD.
        skip = len == 0 ? 1 : len;
      } else {
        i += len;
        continue;
      }
    }
    if (rep == nullptr) {
      ++i;
      continue;
    }
    out.append(value.data() + run, i - run);
    out += rep;
    i += skip;
    run = i;
  }
  out.append(value.data() + run, value.size() - run);
}

bool needs_space_preserve(std::string_view text) {
  if (text.empty()) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return blank(text.front()) || blank(text.back());
}

std::size_t cell_text_length(std::string_view text) {
  // Fewer bytes than the limit means fewer code units too.
  if (text.size() <= kMaxCellTextLength) return text.size();
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    std::size_t u = 1;
    if (c >= 0xF0) {
      len = 4;
      u = 2;
    } else if (c >= 0xE0) {
      len = 3;
    } else if (c >= 0xC0) {
      len = 2;
    }
    // A four-byte character counts as two units and is left out whole when only one unit remains,
    // so the result may hold 32766 units. For 40000 three-byte characters the result is 32767 * 3
    // = 98301 bytes.
    if (units + u > kMaxCellTextLength) break;
    units += u;
    // The clamp keeps a sequence cut off at the end of the text from pushing the result past its
    // size.
    i = std::min(text.size(), i + len);
  }
  return i;
}

void append_double(std::string& out, double value) {
  // The shortest form of a double needs at most 24 characters, so to_chars can't run out of room.
  // Its output does not depend on the locale.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void append_int(std::string& out, std::int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

XmlWriter::XmlWriter(Sink sink, std::size_t chunk_size)
    : sink_(std::move(sink)), chunk_size_(chunk_size) {
  // The size is checked only in end() and maybe_flush(), so the buffer can pass chunk_size_ before
  // it is handed on. The extra quarter absorbs that without a reallocation.
  buf_.reserve(chunk_size_ + chunk_size_ / 4);
}

void XmlWriter::declaration() {
  buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}

void XmlWriter::attr(std::string_view name, std::string_view value) {
  buf_ += ' ';
  buf_ += name;
  buf_ += "=\"";
  append_attr(buf_, value);
  buf_ += '"';
}

void XmlWriter::attr(std::string_view name, std::int64_t value) {
  buf_ += ' ';
  buf_ += name;
  buf_ += "=\"";
  append_int(buf_, value);
  buf_ += '"';
}

void XmlWriter::attr_double(std::string_view name, double value) {
  buf_ += ' ';
  buf_ += name;
  buf_ += "=\"";
  append_double(buf_, value);
  buf_ += '"';
}

void XmlWriter::text_element(std::string_view name, std::string_view text) {
  open(name);
  close();
  append_text(buf_, text);
  end(name);
}

void XmlWriter::flush() {
  if (buf_.empty()) return;
  sink_(buf_);
  buf_.clear();
  // The sink may have taken the string's storage, so the capacity is asked for again; this costs
  // nothing if it is still there.
  buf_.reserve(chunk_size_ + chunk_size_ / 4);
}

}  // namespace xlsx
