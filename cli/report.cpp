#include <cmath>
#include <optional>
#include <set>

#include "cli/output.h"
#include "data/encoding.h"
#include "data/locale.h"
#include "data/textforms.h"
#include "reports/core_chart.h"
#include "reports/core_report.h"
#include "reports/core_tableforms.h"
#include "reports/core_weeks.h"

namespace zorvan {

namespace {

// Computes the table as the reports window does when it is shown with the
// given weeks selected. Returns 0 or the usage status.
int BuildReport(const DiaryIndex& diary, const ReportRequest& request, ReportModel& model,
                std::ostream& err) {
    // The weeks of the week list, without their captions: a long diary's
    // list has thousands.
    const std::optional<WeekSpan> weeks = WeekListSpan(diary.Closed(), request.firstDay);
    std::set<double> selected;
    if (request.all && weeks) {
        for (int64_t start = weeks->First; start <= weeks->Last; start += 7)
            selected.insert(static_cast<double>(start));
    }
    for (const std::string& text : request.weeks) {
        auto date = ReadDate(text, request.currentYear);
        if (!date) {
            err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy)\n";
            return 2;
        }
        const int64_t start =
            WeekStartOf(static_cast<int64_t>(std::floor(*date)), request.firstDay);
        if (!weeks || start < weeks->First || start > weeks->Last) {
            err << "zorvan-cli: no week of the week list holds '" << text << "'\n";
            return 2;
        }
        selected.insert(static_cast<double>(start));
    }
    model.CollectReportCategories(diary);
    model.BuildRows(diary.Compounds());
    model.ComputeTable(
        diary, diary.Compounds(), std::vector<double>(selected.begin(), selected.end()),
        request.percent ? ReportMode::Percentage : ReportMode::Time, LocaleDayNames());
    return 0;
}

} // namespace

void KeepWhatTheRequestNeeds(bool weekList, const ReportRequest& request, DiaryIndex& diary) {
    if (weekList) {
        diary.KeepNoDays();
        return;
    }
    if (request.all) return;
    // The weeks are those of the named dates whatever the diary holds; whether
    // the week list has them is checked once it is read.
    std::optional<int64_t> first, last;
    for (const std::string& text : request.weeks) {
        const std::optional<double> date = ReadDate(text, request.currentYear);
        if (!date) continue;
        const int64_t start =
            WeekStartOf(static_cast<int64_t>(std::trunc(*date)), request.firstDay);
        if (!first || start < *first) first = start;
        if (!last || start + 6 > *last) last = start + 6;
    }
    if (first)
        diary.KeepOnly(*first, *last);
    else
        diary.KeepNoDays();
}

int PrintWeeks(const DiaryIndex& diary, const ReportRequest& request, std::ostream& out) {
    for (const WeekRow& w : BuildWeekList(diary, request.firstDay))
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
