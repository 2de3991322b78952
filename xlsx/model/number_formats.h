#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a cell's number format says about the number it shows: a plain number, a point in time
// (date, time or both) or elapsed time. A pure decision on the format id and code.
namespace xlsx {

enum class NumberKind : std::uint8_t { number, date_time, duration };

// The format code of a built-in format id, or an empty text for ids without a fixed code (the
// locale-dependent East-Asian ids among them).
std::string builtin_format_code(int id);

// The kind a format id and its code give. Built-in date ids (14-22, 45-47, and the East-Asian
// 27-36 and 50-58) are dates whatever code they carry; other codes are dates when they hold a d,
// m, y, h or s token outside quotes, brackets and escapes, and elapsed time when they hold [h],
// [m] or [s] (any repetition).
NumberKind number_kind(int id, std::string_view code);

}  // namespace xlsx
