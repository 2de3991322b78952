#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace matching {

// The code point that starts at byte `pos` of `text`; advances `pos` past it. A byte that does
// not start a well-formed sequence (overlong, surrogate, beyond U+10FFFF, truncated) stands for
// itself as U+DC80 + byte, so every byte string decodes and distinct inputs stay distinct.
// REQUIRES: pos < text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Replaces `out` with the code points of `text`.
void decode_utf8(std::string_view text, std::vector<char32_t>& out);
std::vector<char32_t> decode_utf8(std::string_view text);

// Appends the UTF-8 form of `c` (a Unicode scalar value or one of the escapes above).
void append_code_point(std::string& out, char32_t c);

}  // namespace matching
