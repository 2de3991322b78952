#include "job/run.h"

#include <chrono>
#include <exception>
#include <utility>

#include "job/run_log.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/constants.h"
#include "report/detail_sheet.h"
#include "report/summary_sheet.h"
#include "xlsx/reader.h"
#include "xlsx/workbook.h"
#include "xlsx/writer.h"

namespace job {
namespace {

// Shares of one run as the progress callback reports them: the detail sheet is most of the work,
// the save the rest.
constexpr double opened_share = 0.05;
constexpr double detail_share = 0.80;

double wall_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void report_progress(const RunProgress& progress, double fraction) {
  if (progress) progress(fraction);
}

// The target-column settings and the note text. A text that does not parse is logged and the
// run goes on with what the settings then hold.
void set_columns(matching::TargetColumns& columns, const std::string& colsstr) {
  bool ok = false;
  try {
    ok = matching::set_target_columns(columns, colsstr);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) dlog("e, invalid target columns string, " + colsstr);
  columns.diffstr2 = "target_columns=\"" + colsstr + "\"";
}

}  // namespace

std::string velmora(const std::string& sname, const std::string& fname, const std::string& sname1,
                    const std::string& sname2, double threshold, const std::string& colsstr,
                    const RunProgress& progress) {
  RunMemory memory;
  return velmora(sname, fname, sname1, sname2, threshold, colsstr, memory, progress);
}

std::string velmora(const std::string& sname, const std::string& fname, const std::string& sname1,
                    const std::string& sname2, double threshold, const std::string& colsstr,
                    RunMemory& memory, const RunProgress& progress) {
  const double stm = wall_clock_seconds();
  dlog("-, " + fname + ", " + sname1 + ", " + sname2 + ", " + matching::real_text(threshold) +
       ", " + sname);

  set_columns(memory.columns, colsstr);
  const matching::TargetColumns& columns = memory.columns;

  // The report exists in memory only until the save; every earlier way out leaves no file.
  xlsx::Workbook twb;
  xlsx::Worksheet& ws = twb.add_sheet(std::string(report::toolname));
  report::write_summary_head(ws, fname, sname1, sname2);

  xlsx::Workbook sb;
  try {
    sb = xlsx::read_workbook(fname);
  } catch (...) {
    dlog("e, 指定されたファイル（" + fname + "）が開けませんでした");
    return "e: 指定されたファイルを開けませんでした";
  }
  report_progress(progress, opened_share);
  // Copied cells refer to the input's theme colours and palette; the report carries both so
  // they look as they do in the input.
  twb.theme_xml = sb.theme_xml;
  twb.indexed_colors = sb.indexed_colors;

  int is_seek = 0;
  const xlsx::Worksheet* ws1 = sb.find_sheet(sname1);
  if (ws1 != nullptr) {
    dlog("-, " + sname1 + ", find ok");
    ++is_seek;
  }
  const xlsx::Worksheet* ws2 = sb.find_sheet(sname2);
  if (ws2 != nullptr) {
    dlog("-, " + sname2 + ", find ok");
    ++is_seek;
  }
  if (is_seek != 2) {
    dlog("e: 指定されたシートが存在しませんでした");
    return "e: 指定されたシートが存在しませんでした";
  }

  xlsx::Worksheet& tws = twb.add_sheet(std::string(report::detail_sheet_title));
  report::RunHooks hooks;
  hooks.log = [](std::string_view message, std::source_location where) { dlog(message, where); };
  if (progress) {
    hooks.progress = [&progress](double f) { progress(opened_share + detail_share * f); };
  }
  report::cr_ws(tws, *ws1, *ws2, fname, sname1, sname2, threshold, columns, hooks);

  report::write_result_row(ws, sname1, sname2);
  report::write_summary_tail(ws, stm, threshold, columns.diffstr2);

  try {
    twb.creator = std::string(report::toolname);
    xlsx::WriteProgress write_progress;
    if (progress) {
      write_progress = [&progress](double f) {
        progress(opened_share + detail_share + (1.0 - opened_share - detail_share) * f);
      };
    }
    xlsx::write_workbook(twb, sname, write_progress);
  } catch (...) {
    dlog("e, 指定されたファイル（" + sname + "）に保存できませんでした");
    return "e: 指定されたファイルに保存できませんでした";
  }
  dlog("-, " + sname + " に保存しました");
  report_progress(progress, 1.0);
  return sname;
}

}  // namespace job
