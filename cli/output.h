#pragma once
// What zorvan-cli prints: the tables as JSON, the week list, the report table
// and the chart picture.
#include <ostream>
#include <string>
#include <vector>

#include "data/util.h"

namespace zorvan {

// The three tables as one JSON object; texts decoded as the windows show them.
std::string DumpJson(const TArray& categories, const TDays& days, const TArray& compounds);

struct ReportRequest {
    int firstDay = 1; // 0 = Sunday
    bool percent = false;
    bool all = false;
    int currentYear = 2000;
    std::vector<std::string> weeks; // dates, read as the edit-day dialog reads them
    std::vector<std::string> rows;  // captions of the rows to chart
    std::string format = "text";
    std::string png;
};

int PrintWeeks(const TDays& days, const ReportRequest& request, std::ostream& out);
int PrintReport(const TDays& days, const TArray& compounds, const ReportRequest& request,
                std::ostream& out, std::ostream& err);
int WriteChart(const TDays& days, const TArray& compounds, const ReportRequest& request,
               std::ostream& err);

} // namespace zorvan
