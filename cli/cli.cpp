#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "cli/output.h"
#include "data/diaryindex.h"
#include "data/encoding.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

const char* const kUsage =
    "usage: zorvan-cli dump   [--data FILE]\n"
    "       zorvan-cli weeks  [--data FILE] [--first-day DAY]\n"
    "       zorvan-cli report [--data FILE] [--first-day DAY] [--mode time|percent]\n"
    "                         [--format text|tsv|csv] [--all | WEEK ...]\n"
    "       zorvan-cli chart  [--data FILE] [--first-day DAY] [--mode time|percent]\n"
    "                         [--all | WEEK ...] --rows NAME[,NAME ...] --png FILE\n"
    "       zorvan-cli paths\n"
    "DAY is one of sun, mon, tue, wed, thu, fri, sat (default mon).\n"
    "WEEK is a date such as 14.12.26; it selects the week that holds it.\n";

struct Options {
    std::string command;
    std::string data;
    int firstDay = 1;
    bool percent = false;
    std::string format = "text";
    bool all = false;
    std::vector<std::string> weeks;
    std::vector<std::string> rows;
    std::string png;
};

int Usage(std::ostream& err, const std::string& problem) {
    err << "zorvan-cli: " << problem << "\n" << kUsage;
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
    static const std::set<std::string> commands = {"paths", "dump", "weeks", "report", "chart"};
    if (!commands.count(opts.command)) return Usage(err, "unknown command '" + args[0] + "'");
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (opts.command == "report" || opts.command == "chart") {
                opts.weeks.push_back(arg);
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
        if (arg == "--all") {
            if (hasValue) return Usage(err, "--all takes no value");
            opts.all = true;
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
            if (value != "text" && value != "tsv" && value != "csv")
                return Usage(err, "bad format '" + value + "' for --format");
            opts.format = value;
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
    return 0;
}

int CurrentYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Tells how reading the diary went; returns 0 or the failure status.
int ReadStatus(const std::string& path, const LoadResult& r, std::ostream& err) {
    switch (r.Status) {
    case LoadStatus::Complete:
        return 0;
    case LoadStatus::EndedEarly:
        err << "zorvan-cli: warning: " << path << ": " << r.Message
            << "; showing what could be read\n";
        return 0;
    case LoadStatus::NoFile:
    case LoadStatus::CannotOpen:
        break;
    }
    err << "zorvan-cli: cannot read " << path << ": " << r.Message << "\n";
    return 1;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options opts;
    if (int status = Parse(args, opts, err)) return status;
    if (opts.command == "paths") {
        // Where the program keeps the diary and finds its help, as it would now.
        out << "diary: " << DefaultDataPath() << "\n";
        const std::string help = HelpFilePath();
        out << "help: " << help << (::access(help.c_str(), R_OK) == 0 ? "" : " (missing)") << "\n";
        return 0;
    }
    const std::string path = opts.data.empty() ? DefaultDataPath() : opts.data;
    if (opts.command == "dump") return ReadStatus(path, DumpJson(path, out), err);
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
    if (int status = ReadStatus(path, diary.ReadFile(path), err)) return status;
    if (opts.command == "weeks") return PrintWeeks(diary, request, out);
    if (opts.command == "report") return PrintReport(diary, request, out, err);
    return WriteChart(diary, request, err);
}

} // namespace zorvan
