#pragma once
// What weeks, report and chart share: the request read from their line, the
// diary read for it (as far as the request needs it) and the report table
// built as the reports window builds it.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calculation/periods.h"
#include "calculation/report.h"
#include "cli/options.h"
#include "data/diaryindex.h"
#include "goals/goals.h"

namespace zorvan {

struct ReportRequest {
    int firstDay = 1; // 0 = Sunday
    ReportPeriod period = ReportPeriod::Week;
    bool percent = false;
    bool averages = false;
    // --goals: the Goal column after the others, from these goals.
    std::optional<Goals> goals;
    bool all = false;
    int currentYear = 2000;
    // Dates, read as YYYY-MM-DD or as the edit-day dialog reads them; each
    // selects the period that holds it.
    std::vector<std::string> weeks;
};

// The request of a line: its periods and how they are shown.
ReportRequest ReportRequestOf(const CommandLine& line, int currentYear);

// Reads the diary at path for the request: the period list alone for the
// week list (weekList), else the days of the request's periods. Without a
// period the latest one of the list is meant, and is put into the request.
// Returns 1 when the diary cannot be read (told on err), else its ReadStatus
// or, for days without a calendar date, kExitDamagedDiary (warned on err).
int ReadForReport(const std::string& path, bool weekList, ReportRequest& request, DiaryIndex& diary,
                  std::ostream& err);

// Computes the table as the reports window does when it is shown with the
// request's periods selected. Returns 0, or the usage status for a period
// that is no date or that the list does not hold.
int BuildReport(const DiaryIndex& diary, const ReportRequest& request, ReportModel& model,
                std::ostream& err);

} // namespace zorvan
