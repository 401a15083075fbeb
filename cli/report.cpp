#include <cmath>
#include <optional>
#include <set>

#include "calculation/chart.h"
#include "calculation/periods.h"
#include "calculation/report.h"
#include "calculation/tableforms.h"
#include "calculation/weeks.h"
#include "cli/output.h"
#include "data/encoding.h"
#include "data/locale.h"
#include "data/textforms.h"
#include "goals/progress.h"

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
    if (model.Columns.empty()) {
        // An empty period list: a table without columns would be blank lines.
        err << "zorvan-cli: there is no period to report: the diary has no closed day\n";
        return 0;
    }
    const TextTable table = VisibleTable(model);
    // CSV is what the reports window exports, header first: a spreadsheet
    // takes a first line for the column captions, and the caption there
    // would push the real ones into the data.
    if (request.format == "csv") {
        out << CsvText(table, CsvStyle::Standard);
        return 0;
    }
    out << OneLineText(model.PeriodCaption) << "\n";
    if (request.format == "text")
        out << AlignedText(table);
    else
        out << TabSeparatedText(table);
    return 0;
}

int WriteChart(const DiaryIndex& diary, const ReportRequest& request, const ChartWriter& writeChart,
               std::ostream& err) {
    ReportModel model;
    if (int status = BuildReport(diary, request, model, err)) return status;
    // A name picks the rows captioned exactly so (as shown or as stored);
    // without one, the only row whose caption differs from it in letter case
    // alone, as import matches a category.
    std::vector<bool> selected(model.Rows.size(), false);
    for (const std::string& name : request.rows) {
        bool exact = false;
        for (size_t r = 0; r < model.Rows.size(); ++r) {
            const std::string& caption = model.Rows[r].Caption;
            if (caption == name || DecodeToUtf8(caption) == name) selected[r] = exact = true;
        }
        if (exact) continue;
        const std::string folded = FoldCase(name);
        std::vector<size_t> alike;
        for (size_t r = 0; r < model.Rows.size(); ++r)
            if (FoldCase(model.Rows[r].Caption) == folded) alike.push_back(r);
        if (alike.size() == 1) {
            selected[alike.front()] = true;
            continue;
        }
        if (alike.empty()) {
            err << "zorvan-cli: the table has no row '" << name << "'\n";
        } else {
            err << "zorvan-cli: the table has no row '" << name << "', and " << alike.size()
                << " rows differ from it in letter case only:";
            for (size_t r : alike)
                err << (r == alike.front() ? " '" : ", '") << DecodeToUtf8(model.Rows[r].Caption)
                    << "'";
            err << "; give one of them exactly\n";
        }
        return 2;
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
