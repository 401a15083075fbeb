#include <cmath>
#include <optional>
#include <set>

#include "cli/output.h"
#include "data/encoding.h"
#include "data/locale.h"
#include "data/textforms.h"
#include "goals/progress.h"
#include "reports/core_chart.h"
#include "reports/core_periods.h"
#include "reports/core_report.h"
#include "reports/core_tableforms.h"
#include "reports/core_weeks.h"

namespace zorvan {

namespace {

// A period operand: YYYY-MM-DD, or a date as the edit-day dialog reads it.
std::optional<double> ReadOperand(const std::string& text, int currentYear) {
    if (std::optional<double> iso = ReadIsoDate(text)) return iso;
    return ReadDate(text, currentYear);
}

// The start of the period of the request that holds the date.
int64_t OperandStart(const ReportRequest& request, double date) {
    return PeriodStartOf(request.period, static_cast<int64_t>(std::floor(date)), request.firstDay);
}

// Computes the table as the reports window does when it is shown with the
// given periods selected. Returns 0 or the usage status.
int BuildReport(const DiaryIndex& diary, const ReportRequest& request, ReportModel& model,
                std::ostream& err) {
    // The periods of the list, without their captions: a long diary's week
    // list has thousands.
    const std::optional<PeriodSpan> periods =
        PeriodListSpan(diary.Closed(), request.period, request.firstDay);
    std::set<double> selected;
    if (request.all && periods) {
        for (int64_t start : PeriodStarts(*periods, request.period))
            selected.insert(static_cast<double>(start));
    }
    for (const std::string& text : request.weeks) {
        auto date = ReadOperand(text, request.currentYear);
        if (!date) {
            err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy or YYYY-MM-DD)\n";
            return 2;
        }
        const int64_t start = OperandStart(request, *date);
        if (!periods || start < periods->First || start > periods->Last) {
            const std::string word = PeriodWord(request.period);
            err << "zorvan-cli: no " << word << " of the " << word << " list holds '" << text
                << "'\n";
            return 2;
        }
        selected.insert(static_cast<double>(start));
    }
    model.CollectReportCategories(diary);
    model.BuildRows(diary.Compounds());
    model.ComputeTable(diary, diary.Compounds(),
                       std::vector<double>(selected.begin(), selected.end()),
                       request.percent ? ReportMode::Percentage : ReportMode::Time,
                       LocaleDayNames(), {request.period, request.averages});
    if (request.goals)
        AddGoalColumn(model, *request.goals, std::vector<double>(selected.begin(), selected.end()),
                      request.period, request.percent ? ReportMode::Percentage : ReportMode::Time);
    return 0;
}

} // namespace

void KeepWhatTheRequestNeeds(bool weekList, const ReportRequest& request, DiaryIndex& diary) {
    if (weekList) {
        diary.KeepNoDays();
        return;
    }
    if (request.all) return;
    // The periods are those of the named dates whatever the diary holds;
    // whether the list has them is checked once it is read.
    std::optional<int64_t> first, last;
    for (const std::string& text : request.weeks) {
        const std::optional<double> date = ReadOperand(text, request.currentYear);
        if (!date) continue;
        const int64_t start = OperandStart(request, *date);
        const int64_t end = NextPeriodStart(request.period, start) - 1;
        if (!first || start < *first) first = start;
        if (!last || end > *last) last = end;
    }
    if (first)
        diary.KeepOnly(*first, *last);
    else
        diary.KeepNoDays();
}

int PrintWeeks(const DiaryIndex& diary, const ReportRequest& request, std::ostream& out) {
    for (const WeekRow& w : BuildPeriodList(diary, request.period, request.firstDay))
        out << w.Caption << "\n";
    return 0;
}

int PrintReport(const DiaryIndex& diary, const ReportRequest& request, std::ostream& out,
                std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(diary, request, model, err)) return status;
    const TextTable table = VisibleTable(model);
    out << OneLineText(model.PeriodCaption) << "\n";
    if (request.format == "text")
        out << AlignedText(table);
    else if (request.format == "csv")
        out << CsvText(table, CsvStyle::OneLinePerRow);
    else
        out << TabSeparatedText(table);
    return 0;
}

int WriteChart(const DiaryIndex& diary, const ReportRequest& request, const ChartWriter& writeChart,
               std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(diary, request, model, err)) return status;
    std::set<std::string> wanted(request.rows.begin(), request.rows.end());
    std::set<std::string> found;
    std::vector<bool> selected;
    for (const ReportRow& row : model.Rows) {
        const std::string shown = DecodeToUtf8(row.Caption);
        const bool chosen = wanted.count(shown) || wanted.count(row.Caption);
        if (chosen) found.insert(wanted.count(shown) ? shown : row.Caption);
        selected.push_back(chosen);
    }
    for (const std::string& name : wanted) {
        if (!found.count(name)) {
            err << "zorvan-cli: the table has no row '" << name << "'\n";
            return 2;
        }
    }
    const ChartInput input = TableChartInput(model, selected, request.percent);
    std::string error;
    if (!writeChart(input, request.png, error)) {
        err << "zorvan-cli: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace zorvan
