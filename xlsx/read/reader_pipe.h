#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "xlsx/read/zip_reader.h"

namespace xlsx {

// The most bytes stream_in_background hands its sink at once.
inline constexpr std::size_t stream_piece_bytes = 256 * 1024;

// Like ZipPackage::stream, but inflates on a second thread while `sink` consumes on the calling
// thread, so inflating and parsing overlap. At most a few pieces wait between the two. An error on
// either side stops both and surfaces here. A part the directory gives as 1 MiB or less inflates
// on the calling thread.
void stream_in_background(const ZipPackage& package, std::string_view part,
                          const std::function<void(const char*, std::size_t)>& sink);

}  // namespace xlsx
