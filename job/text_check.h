#pragma once

#include <string_view>

namespace job {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): the system's text encoding, in which the run log is read and written.
bool is_valid_utf8(std::string_view text);

}  // namespace job
