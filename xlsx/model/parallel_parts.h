#pragma once

#include <cstddef>
#include <functional>

namespace xlsx {

// Calls `work(part)` for every part in [0, parts): part 0 on the calling thread, each other part
// on a thread of its own, and a part whose thread cannot start on the calling thread too. Returns
// once every part is done, rethrowing the first part's failure (by part) if any failed.
void for_each_part(std::size_t parts, const std::function<void(std::size_t)>& work);

}  // namespace xlsx
