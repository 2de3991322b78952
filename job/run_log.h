#pragma once

#include <source_location>
#include <string_view>

namespace job {

// Appends one line "yy/mm/dd HH:MM:SS, NNNN, message" to velmora.log in the temporary directory,
// NNNN being the caller's source line; rotates to velmora_old.log after the 1001st line. Never
// fails toward the caller. Not locked: one run at a time writes.
void dlog(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace job
