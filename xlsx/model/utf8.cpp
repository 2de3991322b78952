/*
 * Decodes and encodes UTF-8 so that any byte string survives a round trip. next_code_point does
 * the parsing; both forms of decode_utf8 and is_valid_utf8 loop over it, and append_code_point
 * turns its escapes back into single bytes.
 */
#include "xlsx/model/utf8.h"

namespace xlsx {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 would pass U+10FFFF, so
  // they leave `len` at 0, as a stray continuation byte does.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  }
  // Only one byte is consumed on failure, so the next call looks at the following byte afresh: a
  // final E3 80 gives U+DCE3, then U+DC80.
  if (len == 0 || pos + len > text.size()) {
    ++pos;
    return kEscapeBase + b0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[pos + k]);
    if (!is_continuation(b)) {
      ++pos;
      return kEscapeBase + b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kEscapeBase + b0;
  }
  pos += len;
  return cp;
}

void decode_utf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(next_code_point(text, pos));
}

std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  decode_utf8(text, out);
  return out;
}

void append_code_point(std::string& out, char32_t c) {
  if (c >= 0xDC80 && c <= 0xDCFF) {
    out.push_back(static_cast<char>(c - kEscapeBase));  // a byte that was not UTF-8
  } else {
    append_utf8(out, c);
  }
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    // Well-formed text cannot produce this range, because encoded surrogates are rejected during
    // decoding.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) return false;
  }
  return true;
}

}  // namespace xlsx
