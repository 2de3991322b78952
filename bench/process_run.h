#pragma once

#include <string>
#include <vector>

namespace bench {

// Seconds of one whole run of `program` with `args`, its standard output sent to /dev/null;
// -1 when it did not exit with status 0.
double run_seconds(const std::string& program, const std::vector<std::string>& args);

// The median of `values`. REQUIRES: not empty.
double median(std::vector<double> values);

}  // namespace bench
