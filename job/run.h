#pragma once

#include <functional>
#include <string>

#include "matching/target_columns.h"

namespace job {

// The share of a run done so far (0 to 1), reported now and then from the run's own thread.
using RunProgress = std::function<void(double fraction)>;

// What a front end keeps from one run to the next: the target-column settings the last run left.
// A run whose target-column text fails to parse goes on with the lists of earlier runs.
struct RunMemory {
  matching::TargetColumns columns;
};

// One comparison: builds the report of sheets sname1 and sname2 of workbook fname and saves it to
// sname. Returns sname on success, or an error text beginning with "e: ". Failures other than the
// three guarded ones (target columns, opening, saving) propagate as exceptions. `memory` holds
// what the front end's earlier runs left and receives what this run leaves.
std::string velmora(const std::string& sname, const std::string& fname, const std::string& sname1,
                    const std::string& sname2, double threshold, const std::string& colsstr,
                    RunMemory& memory, const RunProgress& progress = {});

// The same as the first run of a process.
std::string velmora(const std::string& sname, const std::string& fname, const std::string& sname1,
                    const std::string& sname2, double threshold, const std::string& colsstr,
                    const RunProgress& progress = {});

}  // namespace job
