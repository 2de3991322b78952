#pragma once

#include <cstddef>
#include <string>

// Workbooks a few kilobytes long whose cells show one long shared string many times: the stored
// text is small, what the cells show is large. For checking that the memory of a comparison
// follows what the workbooks hold rather than how often their cells repeat it.
namespace xlsx {

// A text of `characters` CJK ideographs cycling through `alphabet` of them from `first`
// (U+4E00 and on): no character is popular in it, so comparing two such texts takes the
// similarity ratio's full work. Three bytes a character.
std::string ideograph_text(std::size_t characters, std::size_t alphabet = 2000,
                           char32_t first = U'\u4E00');

// `text` with its first character replaced by another ideograph: similar, not equal.
std::string with_first_changed(const std::string& text);

// A workbook with sheet "Sheet1" whose cells A1..A`rows` all show `text`, stored once as the one
// shared string.
std::string repeated_text_workbook(const std::string& text, int rows);

}  // namespace xlsx
