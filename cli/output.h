#pragma once
// What zorvan-cli prints: the tables as JSON, the week list, the report table
// and the chart picture.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calculation/periods.h"
#include "cli/cli.h"
#include "data/diaryindex.h"
#include "goals/goals.h"

namespace zorvan {

// The three tables of the file at path as one JSON object (and a line end),
// written to out as the file is read; texts decoded as the windows show
// them. Nothing is written when the file cannot be read.
LoadResult DumpJson(const std::string& path, std::ostream& out);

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
    std::vector<std::string> rows; // captions of the rows to chart
    std::string format = "text";
    std::string png;
};

// Tells the reading which days' totals the request needs: none for the
// period list, the named periods for a report of them, every day for all.
void KeepWhatTheRequestNeeds(bool weekList, const ReportRequest& request, DiaryIndex& diary);

int PrintWeeks(const DiaryIndex& diary, const ReportRequest& request, std::ostream& out);
int PrintReport(const DiaryIndex& diary, const ReportRequest& request, std::ostream& out,
                std::ostream& err);
// Draws the chart of the request's rows through writeChart.
int WriteChart(const DiaryIndex& diary, const ReportRequest& request, const ChartWriter& writeChart,
               std::ostream& err);

} // namespace zorvan
