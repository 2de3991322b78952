#include "xlsx/model/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xlsx {
namespace {

// Every byte string decodes; an ill-formed byte stands for itself and encodes back to itself,
// and exactly the well-formed texts pass the check.
TEST(Utf8, DecodesKeepsIllFormedBytesAndChecks) {
  struct Case {
    std::string text;
    std::vector<char32_t> code_points;
    bool valid;
  };
  const Case cases[] = {
      {"", {}, true},
      {"a\xC3\xA9", {U'a', 0xE9}, true},
      {"\xE3\x80\x80", {0x3000}, true},
      {"\xF0\x9F\x98\x80", {0x1F600}, true},
      {"caf\xE9", {U'c', U'a', U'f', 0xDCE9}, false},                 // a lone Latin-1 byte
      {"\xC0\xAF", {0xDCC0, 0xDCAF}, false},                          // overlong
      {"\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}, false},              // a surrogate
      {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}, false},  // past U+10FFFF
      {"\xE3\x80", {0xDCE3, 0xDC80}, false},                          // cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8(c.text), c.code_points) << c.text;
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    std::string back;
    for (char32_t cp : c.code_points) append_code_point(back, cp);
    EXPECT_EQ(back, c.text);
  }
}

}  // namespace
}  // namespace xlsx
