#include "cli/reportrequest.h"

#include <cmath>
#include <ctime>
#include <set>

#include "calculation/weeks.h"
#include "cli/arguments.h"
#include "cli/readdiary.h"
#include "data/indexcache.h"
#include "data/locale.h"
#include "data/textforms.h"
#include "goals/progress.h"

namespace zorvan {

namespace {

// The start of the period of the request that holds the date.
int64_t OperandStart(const ReportRequest& request, double date) {
    return PeriodStartOf(request.period, static_cast<int64_t>(std::floor(date)), request.firstDay);
}

// Tells the reading which days' totals the request needs: none for the
// period list, the named periods for a report of them, every day for all.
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
        const std::optional<DateSpan> dates =
            ReadTypedDates(text, request.now, request.firstDay);
        if (!dates) continue;
        const int64_t start = OperandStart(request, dates->first);
        const int64_t end = NextPeriodStart(request.period, OperandStart(request, dates->last)) - 1;
        if (!first || start < *first) first = start;
        if (!last || end > *last) last = end;
    }
    if (first)
        diary.KeepOnly(*first, *last);
    else
        diary.KeepNoDays();
}

} // namespace

ReportRequest ReportRequestOf(const CommandLine& line, std::time_t now) {
    ReportRequest request;
    request.firstDay = line.firstDay;
    request.period = line.period;
    request.percent = line.percent;
    request.averages = line.averages;
    request.all = line.all;
    request.currentYear = YearOf(now);
    request.now = now;
    request.weeks = line.operands;
    return request;
}

int ReadForReport(const std::string& path, bool weekList, ReportRequest& request, DiaryIndex& diary,
                  std::ostream& err) {
    // What the reports need of the whole file is kept in the user's cache
    // between runs, so that a report of a few weeks reads only those weeks.
    // The cache goes by the file system's clock, whatever day the command is
    // told it is.
    const std::string cache = IndexCachePath(path);
    if (!weekList && !request.all && request.weeks.empty()) {
        // Without a period the latest one of the list is meant: the week
        // (month, year) one is in, or the last one one worked in. The list
        // is known once the file was read; with the summary that reading
        // costs little.
        DiaryIndex list;
        list.KeepNoDays();
        const LoadResult found = ReadWithSummary(list, path, cache, std::time(nullptr)).Result;
        if (found.Status == LoadStatus::NoFile || found.Status == LoadStatus::CannotOpen)
            return ReadStatus(path, found, err);
        if (const std::optional<PeriodSpan> periods =
                PeriodListSpan(list.Closed(), request.period, request.firstDay))
            request.weeks.push_back(IsoDate(static_cast<double>(periods->Last)));
    }
    KeepWhatTheRequestNeeds(weekList, request, diary);
    int read =
        ReadStatus(path, ReadWithSummary(diary, path, cache, std::time(nullptr)).Result, err);
    if (read == 1) return read;
    const int dated = WarnUndated(diary.UndatedDays(), diary.UndatedCount(), "it is left out", err);
    if (read == 0) read = dated;
    // A mistyped year can stretch the list beyond its bound: it keeps the
    // newest periods, and the user is told what was left out.
    if (const auto span = PeriodListSpan(diary.Closed(), request.period, request.firstDay);
        span && span->Cut)
        err << "zorvan-cli: warning: the list holds only the newest " << kMaxWeekRows << " "
            << PeriodWord(request.period) << "s; the closed days before "
            << IsoDate(static_cast<double>(span->First)) << " (from "
            << IsoDate(static_cast<double>(*diary.Closed().First())) << ") are left out\n";
    return read;
}

int SelectedStarts(const DiaryIndex& diary, const ReportRequest& request,
                   std::vector<double>& starts, std::ostream& err) {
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
        const std::optional<DateSpan> dates =
            ReadTypedDates(text, request.now, request.firstDay);
        if (!dates) {
            err << "zorvan-cli: '" << text << "' is not a date (dd.mm.yy or YYYY-MM-DD) nor a "
                << "period (";
            for (const std::string& word : DateWords())
                err << (word == DateWords().front() ? "" : ", ") << word;
            err << ")\n";
            return 2;
        }
        // A word stands for its dates: the periods of the list that hold
        // any of them; the list's bounds leave the others out.
        bool held = false;
        const int64_t last = static_cast<int64_t>(std::floor(dates->last));
        for (int64_t start = OperandStart(request, dates->first); start <= last;
             start = NextPeriodStart(request.period, start)) {
            if (!periods || start < periods->First || start > periods->Last) continue;
            selected.insert(static_cast<double>(start));
            held = true;
        }
        if (!held) {
            const std::string word = PeriodWord(request.period);
            err << "zorvan-cli: no " << word << " of the " << word << " list holds '" << text
                << "'";
            if (dates->first != dates->last)
                err << " (" << IsoDate(dates->first) << " .. " << IsoDate(dates->last) << ")";
            err << "\n";
            return 2;
        }
    }
    starts.assign(selected.begin(), selected.end());
    return 0;
}

int BuildReport(const DiaryIndex& diary, const ReportRequest& request, ReportModel& model,
                std::ostream& err) {
    std::vector<double> selected;
    if (int status = SelectedStarts(diary, request, selected, err)) return status;
    model.CollectReportCategories(diary);
    model.BuildRows(diary.Compounds());
    model.ComputeTable(diary, diary.Compounds(),
                       selected, request.percent ? ReportMode::Percentage : ReportMode::Time,
                       LocaleDayNames(), {request.period, request.averages});
    if (request.goals)
        AddGoalColumn(model, *request.goals, selected,
                      request.period, request.percent ? ReportMode::Percentage : ReportMode::Time);
    return 0;
}

} // namespace zorvan
