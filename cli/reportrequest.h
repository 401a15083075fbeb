#pragma once
// What weeks, report and chart share: the request read from their line, the
// diary read for it (as far as the request needs it) and the report table
// built as the reports window builds it.
#include <ctime>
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
    // The clock the words and the two digits of a year are read on.
    std::time_t now = 0;
    // Dates, read as YYYY-MM-DD or as the edit-day dialog reads them, each
    // selecting the period that holds it; or words (today, lastweek, :month,
    // ...), each selecting the periods that hold its dates.
    std::vector<std::string> weeks;
};

// The request of a line: its periods and how they are shown.
ReportRequest ReportRequestOf(const CommandLine& line, std::time_t now);

// Reads the diary at path for the request: the period list alone for the
// week list (weekList), else the days of the request's periods. Without a
// period the latest one of the list is meant, and is put into the request.
// Returns 1 when the diary cannot be read (told on err), else its ReadStatus
// or, for days without a calendar date, kExitDamagedDiary (warned on err).
int ReadForReport(const std::string& path, bool weekList, ReportRequest& request, DiaryIndex& diary,
                  std::ostream& err);

// The period starts the request's operands select (or every one of the list
// for --all): 0, or the usage status for an operand that is no date or word,
// or whose dates no period of the list holds (told on err).
int SelectedStarts(const DiaryIndex& diary, const ReportRequest& request,
                   std::vector<double>& starts, std::ostream& err);

// Computes the table as the reports window does when it is shown with the
// request's periods selected. Returns 0, or the usage status for a period
// that is no date or that the list does not hold.
int BuildReport(const DiaryIndex& diary, const ReportRequest& request, ReportModel& model,
                std::ostream& err);

} // namespace zorvan
