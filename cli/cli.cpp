#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "cli/import.h"
#include "cli/output.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/encoding.h"
#include "data/indexcache.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// Each command's synopsis and what it does, in the order the help lists them.
struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* description;
};
const CommandHelp kCommands[] = {
    {"dump", "dump    [--data FILE]\n", "Prints the diary's three tables as one JSON object.\n"},
    {"weeks", "weeks   [--data FILE] [--first-day DAY]\n",
     "Prints the week list of the reports window, one week a line.\n"},
    {"report",
     "report  [--data FILE] [--first-day DAY] [--mode time|percent]\n"
     "                          [--format text|tsv|csv] [--all | WEEK ...]\n",
     "Prints the report table of the given weeks, as the reports window shows it.\n"},
    {"chart",
     "chart   [--data FILE] [--first-day DAY] [--mode time|percent]\n"
     "                          [--all | WEEK ...] --rows NAME[,NAME ...] --png FILE\n",
     "Draws the chart of the given rows of that report into a PNG picture.\n"},
    {"records", "records [--data FILE] [--format csv|tsv]\n",
     "Prints every record of every day: date,start,end,category,comment.\n"},
    {"import", "import  [--data FILE] --from timew|csv [--calculate] [--dry-run] SOURCE\n",
     "Adds the records of a Timewarrior export (timew export) or of a CSV file in\n"
     "the form that records prints to the diary, as new days. SOURCE - is standard input.\n"
     "--calculate closes the imported days before today; --dry-run writes nothing.\n"},
    {"paths", "paths\n", "Prints where the diary and the help file are.\n"},
};

const char* const kNotes = "FILE is the diary (default: the one the program opens).\n"
                           "DAY is one of sun, mon, tue, wed, thu, fri, sat (default mon).\n"
                           "WEEK is a date such as 14.12.26; it selects the week that holds it.\n";

const char* const kExitStatus =
    "Exit status: 0 success, 1 the diary cannot be read or written (or is in use)\n"
    "or the output cannot be written, 2 a usage error or a bad date, 3 an import\n"
    "source refused (nothing written), 4 the diary is damaged (what could be read\n"
    "was printed).\n";

std::string Usage() {
    std::string text;
    for (const CommandHelp& c : kCommands)
        text += std::string(text.empty() ? "usage: " : "       ") + "zorvan-cli " + c.synopsis;
    text += "       zorvan-cli --help | --version\n";
    return text + kNotes;
}

// The help of --help: every command, or the one it was asked for.
std::string Help(const std::string& command) {
    for (const CommandHelp& c : kCommands) {
        if (command == c.name)
            return std::string("usage: zorvan-cli ") + c.synopsis + "\n" + c.description + "\n" +
                   kNotes + "\n" + kExitStatus;
    }
    std::string text = Usage() + "\nCommands:\n";
    for (const CommandHelp& c : kCommands) {
        // Each line of the description in a column of its own.
        std::string name = c.name;
        for (const char* line = c.description; *line;) {
            const char* end = std::strchr(line, '\n');
            text += "  " + name + std::string(9 - name.size(), ' ') + std::string(line, end) + "\n";
            name.clear();
            line = end + 1;
        }
    }
    return text + "\n" + kExitStatus + "See man zorvan-cli for more.\n";
}

struct Options {
    std::string command;
    std::string data;
    int firstDay = 1;
    bool percent = false;
    std::string format;
    bool all = false;
    std::string from;
    bool calculate = false;
    bool dryRun = false;
    std::vector<std::string> sources;
    std::vector<std::string> weeks;
    std::vector<std::string> rows;
    std::string png;
};

int Usage(std::ostream& err, const std::string& problem) {
    err << "zorvan-cli: " << problem << "\n" << Usage();
    return 2;
}

// Which options each command takes.
bool Accepts(const std::string& command, const std::string& option) {
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"paths", {}},
        {"dump", {"--data"}},
        {"weeks", {"--data", "--first-day"}},
        {"report", {"--data", "--first-day", "--mode", "--format", "--all"}},
        {"chart", {"--data", "--first-day", "--mode", "--all", "--rows", "--png"}},
        {"records", {"--data", "--format"}},
        {"import", {"--data", "--from", "--calculate", "--dry-run"}},
    };
    auto it = allowed.find(command);
    return it != allowed.end() && it->second.count(option);
}

std::optional<int> ParseDay(const std::string& text) {
    static const char* names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (int i = 0; i < 7; ++i)
        if (text == names[i]) return i;
    return std::nullopt;
}

// Parses the command line into opts; returns 0, or the usage status.
int Parse(const std::vector<std::string>& args, Options& opts, std::ostream& err) {
    if (args.empty()) return Usage(err, "no command given");
    opts.command = args[0];
    static const std::set<std::string> commands = {"paths", "dump",    "weeks", "report",
                                                   "chart", "records", "import"};
    if (!commands.count(opts.command)) return Usage(err, "unknown command '" + args[0] + "'");
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (opts.command == "report" || opts.command == "chart") {
                opts.weeks.push_back(arg);
                continue;
            }
            if (opts.command == "import") {
                opts.sources.push_back(arg);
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
        if (!Accepts(opts.command, arg))
            return Usage(err, "unknown option '" + arg + "' for " + opts.command);
        if (arg == "--all" || arg == "--calculate" || arg == "--dry-run") {
            if (hasValue) return Usage(err, arg + " takes no value");
            (arg == "--all"         ? opts.all
             : arg == "--calculate" ? opts.calculate
                                    : opts.dryRun) = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) return Usage(err, "option " + arg + " needs a value");
            value = args[++i];
        }
        if (arg == "--data") {
            opts.data = value;
        } else if (arg == "--first-day") {
            auto day = ParseDay(value);
            if (!day) return Usage(err, "bad day '" + value + "' for --first-day");
            opts.firstDay = *day;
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
        }
    }
    if (opts.all && !opts.weeks.empty()) return Usage(err, "give either --all or weeks, not both");
    if (opts.command == "chart") {
        if (opts.rows.empty()) return Usage(err, "chart needs --rows");
        if (opts.png.empty()) return Usage(err, "chart needs --png");
    }
    if (opts.command == "import") {
        if (opts.from.empty()) return Usage(err, "import needs --from timew or --from csv");
        if (opts.sources.size() != 1)
            return Usage(err, "import needs one SOURCE (- for standard input)");
    }
    if (opts.format.empty()) opts.format = opts.command == "records" ? "csv" : "text";
    return 0;
}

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
    if (int status = Parse(args, opts, err)) return status;
    if (opts.command == "import") {
        ImportRequest request;
        request.dataPath = opts.data.empty() ? DefaultDataPath() : opts.data;
        request.from = opts.from;
        request.calculate = opts.calculate;
        request.dryRun = opts.dryRun;
        request.source = opts.sources[0];
        return RunImport(request, out, err);
    }
    if (opts.command == "paths") {
        // Where the program keeps the diary and finds its help, as it would now.
        out << "diary: " << DefaultDataPath() << "\n";
        const std::string help = HelpFilePath();
        out << "help: " << help << (::access(help.c_str(), R_OK) == 0 ? "" : " (missing)") << "\n";
        return 0;
    }
    const std::string path = opts.data.empty() ? DefaultDataPath() : opts.data;
    if (opts.command == "dump") return ReadStatus(path, DumpJson(path, out), err);
    // What a command over a damaged diary did with what could be read.
    auto orDamaged = [](int status, int read) { return status != 0 ? status : read; };
    if (opts.command == "records") {
        // Records need the whole object model: the reading for reports
        // passes over them.
        Diary whole;
        const int read = ReadStatus(path, LoadTables(path, whole), err);
        if (read == 1) return read;
        return orDamaged(PrintRecords(whole.days, opts.format, out), read);
    }
    ReportRequest request;
    request.firstDay = opts.firstDay;
    request.percent = opts.percent;
    request.all = opts.all;
    request.currentYear = CurrentYear();
    request.weeks = opts.weeks;
    request.rows = opts.rows;
    request.format = opts.format;
    request.png = opts.png;
    DiaryIndex diary;
    KeepWhatTheRequestNeeds(opts.command == "weeks", request, diary);
    // What the reports need of the whole file is kept in the user's cache
    // between runs, so that a report of a few weeks reads only those weeks.
    const int read =
        ReadStatus(path, diary.ReadFile(path, IndexCachePath(path), std::time(nullptr)), err);
    if (read == 1) return read;
    if (opts.command == "weeks") return orDamaged(PrintWeeks(diary, request, out), read);
    if (opts.command == "report") return orDamaged(PrintReport(diary, request, out, err), read);
    return orDamaged(WriteChart(diary, request, writeChart, err), read);
}

} // namespace zorvan
