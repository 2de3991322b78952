#pragma once

// UTF-8, the system's one text encoding: writing code points, reading them back with every
// ill-formed byte kept, and checking a text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xlsx {

// Writes the UTF-8 form of code point `c` (at most U+10FFFF) at `out`, one to four bytes, and
// returns the end of what it wrote.
inline char* put_utf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends the UTF-8 form of code point `c` to `out`.
inline void append_utf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, put_utf8(bytes, c));
}

// The code point that starts at byte `pos` of `text`; advances `pos` past it. A byte that does
// not start a well-formed sequence (overlong, surrogate, beyond U+10FFFF, truncated) stands for
// itself as U+DC80 + byte, so every byte string decodes and distinct inputs stay distinct.
// REQUIRES: pos < text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Replaces `out` with the code points of `text`.
void decode_utf8(std::string_view text, std::vector<char32_t>& out);
std::vector<char32_t> decode_utf8(std::string_view text);

// Appends the UTF-8 form of `c` (a Unicode scalar value or one of the escapes above, which
// gives back the byte it stands for).
void append_code_point(std::string& out, char32_t c);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): the system's text encoding, in which the run log is read and written.
bool is_valid_utf8(std::string_view text);

}  // namespace xlsx
