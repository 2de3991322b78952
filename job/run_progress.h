#pragma once

#include <functional>

namespace job {

// The share of a run done so far (0 to 1), reported now and then from the run's own thread.
using RunProgress = std::function<void(double fraction)>;

}  // namespace job
