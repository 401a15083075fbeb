#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>

#include "calculation/periods.h"
#include "cli/commands.h"
#include "cli/goals.h"
#include "cli/help.h"
#include "cli/import.h"
#include "cli/merge.h"
#include "cli/output.h"
#include "cli/stdout.h"
#include "cli/track.h"
#include "data/clock.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/encoding.h"
#include "data/indexcache.h"
#include "data/lock.h"
#include "data/paths.h"
#include "data/textforms.h"
#include "goals/goals.h"

namespace zorvan {

namespace {

int CurrentYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Tells how reading the diary went; returns 0, kExitDamagedDiary for a
// diary read only in part (the command goes on with what could be read, and
// ends with this status, so that a script can tell a whole diary from a
// damaged one), or 1 when it could not be read.
int ReadStatus(const std::string& path, const LoadResult& r, std::ostream& err) {
    switch (r.Status) {
    case LoadStatus::Complete:
        return 0;
    case LoadStatus::EndedEarly:
    case LoadStatus::ExtraBytes:
        err << "zorvan-cli: warning: " << path << ": " << r.Message
            << "; showing what could be read\n";
        return kExitDamagedDiary;
    case LoadStatus::NoFile:
    case LoadStatus::CannotOpen:
        break;
    }
    err << "zorvan-cli: cannot read " << path << ": " << r.Message << "\n";
    return 1;
}

// The status of a command over a diary read with status `read`: its own
// failure first, else what the reading found.
int OrDamaged(int status, int read) {
    return status != 0 ? status : read;
}

// Names the days whose dates no calendar can show (only a damaged diary has
// them), with what becomes of them; returns kExitDamagedDiary when there are
// any, so that a script learns that what was printed is not the whole diary.
int WarnUndated(const std::vector<UndatedDay>& named, uint64_t count, const std::string& fate,
                std::ostream& err) {
    for (const UndatedDay& day : named)
        err << "zorvan-cli: warning: day " << day.Number << " has no calendar date ("
            << SerialNumberText(day.Date) << "); " << fate << "\n";
    if (count > named.size())
        err << "zorvan-cli: warning: " << count - named.size()
            << " more days have no calendar date; " << fate << "\n";
    return count > 0 ? kExitDamagedDiary : 0;
}

// Before a command writes the program's own diary: its folder is made, as
// only a write may make it. Returns 0 or 1.
int PrepareToWrite(const CommandLine& opts, std::ostream& err) {
    if (!opts.defaultData || opts.dryRun) return 0;
    const std::string why = CreateDataDirectory();
    if (why.empty()) return 0;
    err << "zorvan-cli: cannot write " << opts.data << ": " << why << "\n";
    return 1;
}

} // namespace

// ---- what each command does with its parsed line ----

int RunPathsCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    // Where the program keeps the diary and finds its help, as it would now.
    out << "diary: " << opts.data << "\n";
    const std::string help = HelpFilePath();
    out << "help: " << help << (::access(help.c_str(), R_OK) == 0 ? "" : " (missing)") << "\n";
    return 0;
}

int RunDumpCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::string path = opts.data;
    return ReadStatus(path, DumpJson(path, out), err);
}

int RunRecordsCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    // Records need the whole object model: the reading for reports passes
    // over them.
    const std::string path = opts.data;
    Diary whole;
    int read = ReadStatus(path, LoadTables(path, whole), err);
    if (read == 1) return read;
    std::vector<UndatedDay> undated;
    uint64_t count = 0;
    for (int32_t i = 0; i < whole.days.Count(); ++i) {
        const double date = whole.days.At<TTimeArray>(i)->Date;
        if (SerialHasDate(date)) continue;
        if (undated.size() < kMaxUndatedNamed)
            undated.push_back({static_cast<uint64_t>(i) + 1, date});
        ++count;
    }
    const int dated = WarnUndated(
        undated, count, "its records are written with no date, and import refuses them", err);
    if (read == 0) read = dated;
    return OrDamaged(PrintRecords(whole.days, opts.format, out), read);
}

int RunImportCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(opts, err)) return status;
    ImportRequest request;
    request.dataPath = opts.data;
    request.from = opts.from;
    request.calculate = opts.calculate;
    request.dryRun = opts.dryRun;
    request.anyDate = opts.anyDate;
    request.map = opts.map;
    request.source = opts.operands[0];
    return RunImport(request, out, err);
}

int RunCalculateCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(opts, err)) return status;
    CalculateRequest request;
    request.dataPath = opts.data;
    request.before = LocalDateSerial(std::time(nullptr));
    request.dryRun = opts.dryRun;
    if (opts.before) {
        std::optional<double> before = ReadIsoDate(*opts.before);
        if (!before) before = ReadDate(*opts.before, CurrentYear());
        if (!before) {
            err << "zorvan-cli: '" << *opts.before
                << "' is not a date (dd.mm.yy or YYYY-MM-DD) for --before\n";
            return 2;
        }
        request.before = *before;
    }
    return RunCalculate(request, out, err);
}

int RunMergeCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(opts, err)) return status;
    MergeRequest request;
    request.dataPath = opts.data;
    request.other = opts.operands[0];
    request.dryRun = opts.dryRun;
    return RunMerge(request, out, err);
}

// start, stop, status and add: the running record and records typed in.
namespace {
int RunTrackCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (opts.command != "status")
        if (int status = PrepareToWrite(opts, err)) return status;
    TrackRequest request;
    request.command = opts.command;
    request.dataPath = opts.data;
    request.at = opts.at;
    request.date = opts.date;
    request.words = opts.operands;
    request.currentYear = CurrentYear();
    return RunTrack(request, out, err);
}
} // namespace

int RunStartCommand(const CommandLine& line, const CommandContext& context) {
    return RunTrackCommand(line, context);
}
int RunStopCommand(const CommandLine& line, const CommandContext& context) {
    return RunTrackCommand(line, context);
}
int RunStatusCommand(const CommandLine& line, const CommandContext& context) {
    return RunTrackCommand(line, context);
}
int RunAddCommand(const CommandLine& line, const CommandContext& context) {
    return RunTrackCommand(line, context);
}

// weeks, report and chart: the reports window's views of the diary.
namespace {
int ReportViews(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const ChartWriter& writeChart = context.writeChart;
    ReportRequest request;
    request.firstDay = opts.firstDay;
    request.period = opts.period;
    request.percent = opts.percent;
    request.averages = opts.averages;
    request.all = opts.all;
    if (opts.goals) {
        const GoalsState goals = ReadGoals(opts.data);
        if (goals.Status == GoalsState::Status::Unreadable) {
            err << "zorvan-cli: cannot read the goals " << goals.Message << "\n";
            return 1;
        }
        request.goals = goals.Found;
    }
    request.currentYear = CurrentYear();
    request.weeks = opts.operands;
    request.rows = opts.rows;
    request.format = opts.format;
    request.png = opts.png;
    // What the reports need of the whole file is kept in the user's cache
    // between runs, so that a report of a few weeks reads only those weeks.
    const std::string path = opts.data;
    const std::string cache = IndexCachePath(path);
    if (opts.command != "weeks" && !request.all && request.weeks.empty()) {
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
    DiaryIndex diary;
    KeepWhatTheRequestNeeds(opts.command == "weeks", request, diary);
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
    if (opts.command == "weeks") return OrDamaged(PrintWeeks(diary, request, out), read);
    if (opts.command == "report") return OrDamaged(PrintReport(diary, request, out, err), read);
    return OrDamaged(WriteChart(diary, request, writeChart, err), read);
}
} // namespace

int RunWeeksCommand(const CommandLine& line, const CommandContext& context) {
    return ReportViews(line, context);
}
int RunReportCommand(const CommandLine& line, const CommandContext& context) {
    return ReportViews(line, context);
}
int RunChartCommand(const CommandLine& line, const CommandContext& context) {
    return ReportViews(line, context);
}

// goals: the goals beside the diary.
int RunGoalsCommand(const CommandLine& opts, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    GoalsRequest request;
    request.dataPath = opts.data;
    request.words = opts.operands;
    request.value = opts.value;
    return RunGoals(request, out, err);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const ChartWriter& writeChart, const CliSettings& settings) {
    // Help and version come first, wherever they stand, as users of other
    // tools expect.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            out << Help(args.empty() ? "" : args[0]);
            return 0;
        }
    }
    if (!args.empty() && args[0] == "--version") {
        out << "zorvan-cli " << ZORVAN_VERSION << "\n";
        return 0;
    }
    CommandLine opts;
    if (int status = ParseCommandLine(args, opts, err)) return status;
    // A lock this command takes tells whoever it keeps waiting what holds it.
    DiaryLock::SetHolderName("zorvan-cli " + opts.command);
    ForgetSavedDiaries();
    if (opts.data.empty()) {
        std::string why;
        opts.data = DefaultDataPath(&why);
        if (opts.data.empty()) {
            err << "zorvan-cli: " << why << "\n";
            return 1;
        }
        opts.defaultData = true;
    }
    return FindCommand(opts.command)->run(opts, {out, err, writeChart, settings});
}

} // namespace zorvan
