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
#include "cli/goals.h"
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

struct Options {
    std::string command;
    std::string data;
    bool defaultData = false; // data is the program's own diary, not one --data named
    int firstDay = 1;
    ReportPeriod period = ReportPeriod::Week;
    bool percent = false;
    bool averages = false;
    bool goals = false; // report --goals
    bool value = false; // goals --value
    std::string format;
    bool all = false;
    std::string from;
    bool calculate = false;
    bool dryRun = false;
    bool anyDate = false;
    std::vector<std::pair<std::string, std::string>> map; // --map TAG=CATEGORY
    std::optional<std::string> before;
    std::optional<std::string> at;
    std::optional<std::string> date;
    std::vector<std::string> words;
    std::vector<std::string> sources;
    std::vector<std::string> weeks;
    std::vector<std::string> rows;
    std::string png;
};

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

std::string DataPath(const Options& opts) {
    return opts.data.empty() ? DefaultDataPath() : opts.data;
}

// Before a command writes the program's own diary: its folder is made, as
// only a write may make it. Returns 0 or 1.
int PrepareToWrite(const Options& opts, std::ostream& err) {
    if (!opts.defaultData || opts.dryRun) return 0;
    const std::string why = CreateDataDirectory();
    if (why.empty()) return 0;
    err << "zorvan-cli: cannot write " << opts.data << ": " << why << "\n";
    return 1;
}

// ---- what each command does with its parsed line ----

int RunPathsCommand(const Options& opts, std::ostream& out, std::ostream&, const ChartWriter&) {
    // Where the program keeps the diary and finds its help, as it would now.
    out << "diary: " << opts.data << "\n";
    const std::string help = HelpFilePath();
    out << "help: " << help << (::access(help.c_str(), R_OK) == 0 ? "" : " (missing)") << "\n";
    return 0;
}

int RunDumpCommand(const Options& opts, std::ostream& out, std::ostream& err, const ChartWriter&) {
    const std::string path = DataPath(opts);
    return ReadStatus(path, DumpJson(path, out), err);
}

int RunRecordsCommand(const Options& opts, std::ostream& out, std::ostream& err,
                      const ChartWriter&) {
    // Records need the whole object model: the reading for reports passes
    // over them.
    const std::string path = DataPath(opts);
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

int RunImportCommand(const Options& opts, std::ostream& out, std::ostream& err,
                     const ChartWriter&) {
    if (int status = PrepareToWrite(opts, err)) return status;
    ImportRequest request;
    request.dataPath = DataPath(opts);
    request.from = opts.from;
    request.calculate = opts.calculate;
    request.dryRun = opts.dryRun;
    request.anyDate = opts.anyDate;
    request.map = opts.map;
    request.source = opts.sources[0];
    return RunImport(request, out, err);
}

int RunCalculateCommand(const Options& opts, std::ostream& out, std::ostream& err,
                        const ChartWriter&) {
    if (int status = PrepareToWrite(opts, err)) return status;
    CalculateRequest request;
    request.dataPath = DataPath(opts);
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

int RunMergeCommand(const Options& opts, std::ostream& out, std::ostream& err, const ChartWriter&) {
    if (int status = PrepareToWrite(opts, err)) return status;
    MergeRequest request;
    request.dataPath = DataPath(opts);
    request.other = opts.sources[0];
    request.dryRun = opts.dryRun;
    return RunMerge(request, out, err);
}

// start, stop, status and add: the running record and records typed in.
int RunTrackCommand(const Options& opts, std::ostream& out, std::ostream& err, const ChartWriter&) {
    if (opts.command != "status")
        if (int status = PrepareToWrite(opts, err)) return status;
    TrackRequest request;
    request.command = opts.command;
    request.dataPath = DataPath(opts);
    request.at = opts.at;
    request.date = opts.date;
    request.words = opts.words;
    request.currentYear = CurrentYear();
    return RunTrack(request, out, err);
}

// weeks, report and chart: the reports window's views of the diary.
int RunReportCommand(const Options& opts, std::ostream& out, std::ostream& err,
                     const ChartWriter& writeChart) {
    ReportRequest request;
    request.firstDay = opts.firstDay;
    request.period = opts.period;
    request.percent = opts.percent;
    request.averages = opts.averages;
    request.all = opts.all;
    if (opts.goals) {
        const GoalsState goals = ReadGoals(DataPath(opts));
        if (goals.Status == GoalsState::Status::Unreadable) {
            err << "zorvan-cli: cannot read the goals " << goals.Message << "\n";
            return 1;
        }
        request.goals = goals.Found;
    }
    request.currentYear = CurrentYear();
    request.weeks = opts.weeks;
    request.rows = opts.rows;
    request.format = opts.format;
    request.png = opts.png;
    // What the reports need of the whole file is kept in the user's cache
    // between runs, so that a report of a few weeks reads only those weeks.
    const std::string path = DataPath(opts);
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

// goals: the goals beside the diary.
int RunGoalsCommand(const Options& opts, std::ostream& out, std::ostream& err, const ChartWriter&) {
    GoalsRequest request;
    request.dataPath = DataPath(opts);
    request.words = opts.words;
    request.value = opts.value;
    return RunGoals(request, out, err);
}

// What a command line must give beyond the options it may give: empty, or
// what is missing.
std::string NothingMissing(const Options&) {
    return "";
}

std::string ChartMissing(const Options& opts) {
    if (opts.rows.empty()) return "chart needs --rows";
    if (opts.png.empty()) return "chart needs --png";
    return "";
}

std::string ImportMissing(const Options& opts) {
    if (opts.from.empty()) return "import needs --from timew or --from csv";
    if (opts.sources.size() != 1) return "import needs one SOURCE (- for standard input)";
    return "";
}

std::string MergeMissing(const Options& opts) {
    if (opts.sources.size() != 1) return "merge needs one OTHER diary";
    return "";
}

std::string StartMissing(const Options& opts) {
    if (opts.words.empty() || opts.words.size() > 2) return "start needs CATEGORY [COMMENT]";
    return "";
}

std::string AddMissing(const Options& opts) {
    if (opts.words.size() < 3 || opts.words.size() > 4)
        return "add needs START END CATEGORY [COMMENT]";
    return "";
}

// ---- the commands ----

// What stands on a command's line besides its options: nothing, periods,
// files to read (import's SOURCE, merge's OTHER), or words of a record
// (times, a category, a comment).
enum class Operands { None, Weeks, Source, Words };

struct Command {
    const char* name;
    // The usage after the name; a line that goes on starts with blanks.
    const char* synopsis;
    // What it does, for the help: lines of at most 67 characters.
    const char* description;
    std::set<std::string> options; // the options it takes
    Operands operands;
    std::string (*missing)(const Options&);
    int (*run)(const Options&, std::ostream& out, std::ostream& err, const ChartWriter&);
};

// Every command, in the order the help lists them. Parsing, the usage and the
// help all come from here.
const Command kCommands[] = {
    {"dump",
     "[--data FILE]",
     "Prints the diary's three tables as one JSON object.\n",
     {"--data"},
     Operands::None,
     NothingMissing,
     RunDumpCommand},
    {"weeks",
     "[--data FILE] [--first-day DAY] [--by week|month|year]",
     "Prints the period list of the reports window, one period a line:\n"
     "weeks (dd.mm.yy .. dd.mm.yy), months (mm.yy) or years (yyyy).\n",
     {"--data", "--first-day", "--by"},
     Operands::None,
     NothingMissing,
     RunReportCommand},
    {"report",
     "[--data FILE] [--first-day DAY] [--by week|month|year]\n"
     "                          [--mode time|percent] [--format text|tsv|csv]\n"
     "                          [--averages] [--goals] [--all | PERIOD ...]",
     "Prints the report table of the given periods, as the reports window\n"
     "shows it. --averages adds the Average column after Sum.\n"
     "--goals adds the Goal column: each goal for the periods' days; a Sum\n"
     "over its budget ends in \u25B2, one under its aim in \u25BC.\n",
     {"--data", "--first-day", "--by", "--mode", "--format", "--averages", "--goals", "--all"},
     Operands::Weeks,
     NothingMissing,
     RunReportCommand},
    {"chart",
     "[--data FILE] [--first-day DAY] [--by week|month|year]\n"
     "                          [--mode time|percent] [--averages]\n"
     "                          [--all | PERIOD ...] --rows NAME[,NAME ...] --png FILE",
     "Draws the chart of the given rows of that report into a PNG picture\n"
     "(the Average column is never drawn).\n",
     {"--data", "--first-day", "--by", "--mode", "--averages", "--all", "--rows", "--png"},
     Operands::Weeks,
     ChartMissing,
     RunReportCommand},
    {"records",
     "[--data FILE] [--format csv|tsv]",
     "Prints every record of every day: date,start,end,category,comment.\n",
     {"--data", "--format"},
     Operands::None,
     NothingMissing,
     RunRecordsCommand},
    {"import",
     "[--data FILE] --from timew|csv [--calculate] [--dry-run]\n"
     "                          [--any-date] [--map TAG=CATEGORY ...] SOURCE",
     "Adds the records of a Timewarrior export (timew export) or of a CSV file in\n"
     "the form that records prints to the diary, as new days. SOURCE - is standard input.\n"
     "A tag takes the diary's category that differs in letter case only.\n"
     "A day the diary has with the same records is passed over, so the same\n"
     "history may be imported again; one with other records is refused.\n"
     "--map TAG=CATEGORY sends a tag (or a CSV category) to a category the\n"
     "diary has; it may be given again for other tags.\n"
     "Dates before 1900 or more than a year ahead are refused as mistyped;\n"
     "--any-date takes them.\n"
     "--calculate closes the imported days before today; refused when the\n"
     "import would add categories, which have no weight yet.\n"
     "--dry-run lists the days, new categories and skipped intervals.\n",
     {"--data", "--from", "--calculate", "--dry-run", "--any-date", "--map"},
     Operands::Source,
     ImportMissing,
     RunImportCommand},
    {"calculate",
     "[--data FILE] [--before DATE] [--dry-run]",
     "Closes every open day dated before DATE (default today) exactly as\n"
     "Calculate! does, with the weights of the category table.\n"
     "--dry-run lists those days and writes nothing.\n",
     {"--data", "--before", "--dry-run"},
     Operands::None,
     NothingMissing,
     RunCalculateCommand},
    {"merge",
     "[--data FILE] [--dry-run] OTHER",
     "Merges the diary OTHER, another copy of it, into the diary. Its\n"
     "days come in, each before the diary's days of later dates; a day\n"
     "the diary holds alike is kept once. A differing day of a date the\n"
     "diary has is kept beside the diary's; a category or compound of the\n"
     "same name that differs, under \"NAME (conflict)\"; each such is\n"
     "listed as a conflict. A damaged OTHER is refused (status 4).\n"
     "--dry-run lists what would come in and writes nothing.\n",
     {"--data", "--dry-run"},
     Operands::Source,
     MergeMissing,
     RunMergeCommand},
    {"start",
     "[--data FILE] [--at HH:MM] CATEGORY [COMMENT]",
     "Starts a running record of CATEGORY now (or at --at today). One\n"
     "that runs already is stopped at that minute first. Refused on a\n"
     "date whose days are all closed.\n",
     {"--data", "--at"},
     Operands::Words,
     StartMissing,
     RunTrackCommand},
    {"stop",
     "[--data FILE] [--at HH:MM]",
     "Stops the running record now (or at --at today) and writes it into\n"
     "the open day of its date, or a new day; past midnight it is cut,\n"
     "each date keeping the minutes that passed on it.\n",
     {"--data", "--at"},
     Operands::None,
     NothingMissing,
     RunTrackCommand},
    {"status",
     "[--data FILE]",
     "Prints the running record and today so far: the minutes and value\n"
     "of each open day of today, and its gaps and overlaps.\n",
     {"--data"},
     Operands::None,
     NothingMissing,
     RunTrackCommand},
    {"add",
     "[--data FILE] [--date DATE] START END CATEGORY [COMMENT]",
     "Adds a record to the open day of DATE (default today), or a new\n"
     "day; an END before START runs over midnight and is cut there.\n",
     {"--data", "--date"},
     Operands::Words,
     AddMissing,
     RunTrackCommand},
    {"goals",
     "[--data FILE] [set CATEGORY at-least|at-most HH:MM\n"
     "                          | set --value at-least PERCENT | unset CATEGORY|--value]",
     "Lists the weekly goals, or sets or removes one: a category's (or a\n"
     "compound's) time at least or at most HH:MM a week, or the diary's\n"
     "value at least PERCENT a week.\n",
     {"--data", "--value"},
     Operands::Words,
     NothingMissing,
     RunGoalsCommand},
    {"paths",
     "",
     "Prints where the diary and the help file are.\n",
     {},
     Operands::None,
     NothingMissing,
     RunPathsCommand},
};

const Command* FindCommand(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// "import  [--data FILE] ...": the names in one column, as wide as the
// longest of the usual ones; a longer name is followed by one blank.
std::string Synopsis(const Command& c) {
    const std::string name = c.name;
    if (!*c.synopsis) return name + "\n";
    return name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') + c.synopsis + "\n";
}

const char* const kNotes =
    "FILE is the diary (default: the one the program opens).\n"
    "DAY is one of sun, mon, tue, wed, thu, fri, sat (default mon).\n"
    "PERIOD is a date such as 14.12.26 or 2026-12-14; it selects the period\n"
    "that holds it (the week, month or year, as --by says; default week).\n"
    "DATE is a date such as 14.12.26 or 2026-12-14.\n";

const char* const kExitStatus =
    "Exit status: 0 success, 1 the diary cannot be read or written (or is in use)\n"
    "or the output cannot be written (a diary saved before is named), 2 a usage\n"
    "error or a bad date or time, 3 an import or a change refused (nothing\n"
    "written), 4 the diary is damaged or has days without a calendar date (what\n"
    "could be read was printed).\n";

std::string Usage() {
    std::string text;
    for (const Command& c : kCommands)
        text += std::string(text.empty() ? "usage: " : "       ") + "zorvan-cli " + Synopsis(c);
    text += "       zorvan-cli --help | --version\n";
    return text + kNotes;
}

// The help of --help: every command, or the one it was asked for.
std::string Help(const std::string& command) {
    if (const Command* c = FindCommand(command))
        return "usage: zorvan-cli " + Synopsis(*c) + "\n" + c->description + "\n" + kNotes + "\n" +
               kExitStatus;
    std::string text = Usage() + "\nCommands:\n";
    for (const Command& c : kCommands) {
        // Each line of the description in a column of its own.
        std::string name = c.name;
        for (const char* line = c.description; *line;) {
            const char* end = std::strchr(line, '\n');
            text +=
                "  " + name + std::string(11 - name.size(), ' ') + std::string(line, end) + "\n";
            name.clear();
            line = end + 1;
        }
    }
    return text + "\n" + kExitStatus + "See man zorvan-cli for more.\n";
}

int Usage(std::ostream& err, const std::string& problem) {
    err << "zorvan-cli: " << problem << "\n" << Usage();
    return 2;
}

std::optional<int> ParseDay(const std::string& text) {
    static const char* names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (int i = 0; i < 7; ++i)
        if (text == names[i]) return i;
    return std::nullopt;
}

// Parses the command line into opts; returns 0, or the usage status.
int Parse(const std::vector<std::string>& args, const Command*& command, Options& opts,
          std::ostream& err) {
    if (args.empty()) return Usage(err, "no command given");
    opts.command = args[0];
    command = FindCommand(opts.command);
    if (!command) return Usage(err, "unknown command '" + args[0] + "'");
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (command->operands == Operands::Weeks) {
                opts.weeks.push_back(arg);
                continue;
            }
            if (command->operands == Operands::Source) {
                opts.sources.push_back(arg);
                continue;
            }
            if (command->operands == Operands::Words) {
                opts.words.push_back(arg);
                continue;
            }
            return Usage(err, "unexpected argument '" + arg + "'");
        }
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (!command->options.count(arg))
            return Usage(err, "unknown option '" + arg + "' for " + opts.command);
        if (arg == "--all" || arg == "--calculate" || arg == "--dry-run" || arg == "--averages" ||
            arg == "--any-date" || arg == "--goals" || arg == "--value") {
            if (hasValue) return Usage(err, arg + " takes no value");
            (arg == "--all"         ? opts.all
             : arg == "--calculate" ? opts.calculate
             : arg == "--averages"  ? opts.averages
             : arg == "--any-date"  ? opts.anyDate
             : arg == "--goals"     ? opts.goals
             : arg == "--value"     ? opts.value
                                    : opts.dryRun) = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) return Usage(err, "option " + arg + " needs a value");
            value = args[++i];
        }
        if (arg == "--data") {
            // An empty variable in a script must not quietly mean the
            // program's own diary.
            if (value.empty()) return Usage(err, "--data needs a file name, not an empty text");
            opts.data = value;
        } else if (arg == "--first-day") {
            auto day = ParseDay(value);
            if (!day) return Usage(err, "bad day '" + value + "' for --first-day");
            opts.firstDay = *day;
        } else if (arg == "--by") {
            const std::optional<ReportPeriod> period = PeriodFromWord(value);
            if (!period)
                return Usage(err, "bad period '" + value + "' for --by (week, month or year)");
            opts.period = *period;
        } else if (arg == "--mode") {
            if (value != "time" && value != "percent")
                return Usage(err, "bad mode '" + value + "' for --mode");
            opts.percent = value == "percent";
        } else if (arg == "--format") {
            const bool known = opts.command == "records"
                                   ? value == "csv" || value == "tsv"
                                   : value == "text" || value == "tsv" || value == "csv";
            if (!known) return Usage(err, "bad format '" + value + "' for --format");
            opts.format = value;
        } else if (arg == "--from") {
            if (value != "timew" && value != "csv")
                return Usage(err, "bad source kind '" + value + "' for --from (timew or csv)");
            opts.from = value;
        } else if (arg == "--map") {
            // The first '=' parts the two: a category may hold one, a tag
            // rarely does.
            const size_t is = value.find('=');
            if (is == std::string::npos || is == 0 || is + 1 == value.size())
                return Usage(err, "bad --map '" + value + "' (TAG=CATEGORY)");
            const std::string tag = value.substr(0, is), category = value.substr(is + 1);
            for (const auto& [known, to] : opts.map) {
                if (known == tag && to != category)
                    return Usage(err, "--map sends '" + tag + "' to two categories");
            }
            opts.map.emplace_back(tag, category);
        } else if (arg == "--rows") {
            size_t start = 0;
            for (;;) {
                size_t comma = value.find(',', start);
                opts.rows.push_back(value.substr(start, comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (arg == "--png") {
            opts.png = value;
        } else if (arg == "--before") {
            opts.before = value;
        } else if (arg == "--at") {
            opts.at = value;
        } else if (arg == "--date") {
            opts.date = value;
        }
    }
    if (opts.all && !opts.weeks.empty())
        return Usage(err, "give either --all or periods, not both");
    const std::string missing = command->missing(opts);
    if (!missing.empty()) return Usage(err, missing);
    if (opts.format.empty()) opts.format = opts.command == "records" ? "csv" : "text";
    return 0;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const ChartWriter& writeChart) {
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
    Options opts;
    const Command* command = nullptr;
    if (int status = Parse(args, command, opts, err)) return status;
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
    return command->run(opts, out, err, writeChart);
}

} // namespace zorvan
