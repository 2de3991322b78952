#pragma once

#include <string_view>

#include "report/version.h"

namespace report {

// Tool constants, fixed for the life of the program.
inline constexpr std::string_view toolname = "velmora";
inline constexpr std::string_view check1 = "check1";
inline constexpr std::string_view check2 = "check2";
inline constexpr std::string_view check3 = "review";
inline constexpr unsigned ccolor = 0xB09EB9;   // changed and differing cells (light purple)
inline constexpr unsigned bcolor = 0x696969;   // thin borders of the summary sheet
inline constexpr unsigned grey = 0xC0C0C0;     // gutters, bars, label row, faint fonts
inline constexpr unsigned mvcolor = 0xF4B084;  // right row number of a moved row (orange)
inline constexpr std::string_view chgmk = "\n ⇒ \n";
inline constexpr std::string_view detail_sheet_title = "詳細シート";

// Addresses linked from every report; set when the program is built.
std::string_view home_page_address();
std::string_view product_page_address();

}  // namespace report
