#pragma once

#include <string_view>

namespace xlsx {

// The standard "Office" theme part (xl/theme/theme1.xml): the colour scheme that theme colour
// indexes refer to (0 lt1 window, 1 dk1 window text, 2 lt2, 3 dk2, 4-9 accents, 10 hyperlink,
// 11 followed hyperlink) and the Calibri/Cambria font scheme that "minor" and "major" fonts name.
std::string_view office_theme_xml();

}  // namespace xlsx
