#pragma once

#include <functional>
#include <string>

namespace job {

// The share of a run done so far (0 to 1), reported now and then from the run's own thread.
using RunProgress = std::function<void(double fraction)>;

// One comparison: builds the report of sheets sname1 and sname2 of workbook fname and saves it to
// sname. Returns sname on success, or an error text beginning with "e: ". Failures other than the
// three guarded ones (target columns, opening, saving) propagate as exceptions.
std::string velmora(const std::string& sname, const std::string& fname, const std::string& sname1,
                    const std::string& sname2, double threshold, const std::string& colsstr,
                    const RunProgress& progress = {});

}  // namespace job
