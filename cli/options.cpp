#include "cli/options.h"

#include <algorithm>

#include "cli/commands.h"
#include "cli/help.h"

namespace zorvan {

namespace {

// What each option with a value does with it: an empty text, or the usage
// problem.

std::string TakeData(const std::string& value, const Command&, CommandLine& line) {
    // An empty variable in a script must not quietly mean the program's own
    // diary.
    if (value.empty()) return "--data needs a file name, not an empty text";
    line.data = value;
    return "";
}

std::string TakeFirstDay(const std::string& value, const Command&, CommandLine& line) {
    static const char* names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (int i = 0; i < 7; ++i) {
        if (value == names[i]) {
            line.firstDay = i;
            return "";
        }
    }
    return "bad day '" + value + "' for --first-day";
}

std::string TakePeriod(const std::string& value, const Command&, CommandLine& line) {
    const std::optional<ReportPeriod> period = PeriodFromWord(value);
    if (!period) return "bad period '" + value + "' for --by (week, month or year)";
    line.period = *period;
    return "";
}

std::string TakeMode(const std::string& value, const Command&, CommandLine& line) {
    if (value != "time" && value != "percent") return "bad mode '" + value + "' for --mode";
    line.percent = value == "percent";
    return "";
}

std::string TakeFormat(const std::string& value, const Command& command, CommandLine& line) {
    const std::vector<std::string>& known = command.formats;
    if (std::find(known.begin(), known.end(), value) == known.end())
        return "bad format '" + value + "' for --format";
    line.format = value;
    return "";
}

std::string TakeFrom(const std::string& value, const Command&, CommandLine& line) {
    if (value != "timew" && value != "csv")
        return "bad source kind '" + value + "' for --from (timew or csv)";
    line.from = value;
    return "";
}

std::string TakeMap(const std::string& value, const Command&, CommandLine& line) {
    // The first '=' parts the two: a category may hold one, a tag rarely
    // does.
    const size_t is = value.find('=');
    if (is == std::string::npos || is == 0 || is + 1 == value.size())
        return "bad --map '" + value + "' (TAG=CATEGORY)";
    const std::string tag = value.substr(0, is), category = value.substr(is + 1);
    for (const auto& [known, to] : line.map) {
        if (known == tag && to != category) return "--map sends '" + tag + "' to two categories";
    }
    line.map.emplace_back(tag, category);
    return "";
}

std::string TakeRows(const std::string& value, const Command&, CommandLine& line) {
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        line.rows.push_back(value.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return "";
}

std::string TakePng(const std::string& value, const Command&, CommandLine& line) {
    line.png = value;
    return "";
}

// Dates and times are read by the command that uses them: its message names
// what it expected.
std::string TakeBefore(const std::string& value, const Command&, CommandLine& line) {
    line.before = value;
    return "";
}

std::string TakeAt(const std::string& value, const Command&, CommandLine& line) {
    line.at = value;
    return "";
}

std::string TakeAs(const std::string& value, const Command&, CommandLine& line) {
    line.as = value;
    return "";
}

std::string TakeDate(const std::string& value, const Command&, CommandLine& line) {
    line.date = value;
    return "";
}

} // namespace

// Every option of every command. Which command takes which is the table of
// commands' to say (commands.cpp).
const std::vector<Option>& AllOptions() {
    static const std::vector<Option> options = {
        {"--data", "FILE", "the diary (default: the one the program opens)", nullptr, TakeData},
        {"--first-day", "DAY", "the first day of the week: sun, mon, ... sat (default mon)",
         nullptr, TakeFirstDay},
        {"--by", "week|month|year", "the length of a period (default week)", nullptr, TakePeriod},
        {"--mode", "time|percent", "the report's cells as times or as percents", nullptr, TakeMode},
        {"--format", "FORMAT", "the form of the output: one of the command's formats", nullptr,
         TakeFormat},
        {"--averages", nullptr, "adds the Average column after Sum", &CommandLine::averages,
         nullptr},
        {"--goals", nullptr, "adds the Goal column", &CommandLine::goals, nullptr},
        {"--all", nullptr, "every period of the list", &CommandLine::all, nullptr},
        {"--rows", "NAME[,NAME ...]", "the captions of the rows to chart", nullptr, TakeRows},
        {"--png", "FILE", "the picture to draw", nullptr, TakePng},
        {"--from", "timew|csv", "what kind of file the source is", nullptr, TakeFrom},
        {"--calculate", nullptr, "closes the imported days before today", &CommandLine::calculate,
         nullptr},
        {"--dry-run", nullptr, "tells what would change and writes nothing", &CommandLine::dryRun,
         nullptr},
        {"--any-date", nullptr, "takes dates that look mistyped", &CommandLine::anyDate, nullptr},
        {"--strict", nullptr,
         "all or nothing: a day the diary keeps otherwise refuses the whole import",
         &CommandLine::strict, nullptr},
        {"--map", "TAG=CATEGORY", "sends a tag to a category the diary has", nullptr, TakeMap},
        {"--before", "DATE", "the days dated before DATE (default today)", nullptr, TakeBefore},
        {"--at", "HH:MM", "at that time today instead of now", nullptr, TakeAt},
        {"--date", "DATE", "on DATE instead of today", nullptr, TakeDate},
        {"--as", "CATEGORY", "booked under CATEGORY instead of the record's own", nullptr, TakeAs},
        {"--yes", nullptr, "does what was asked; without it the command only says what it would do",
         &CommandLine::yes, nullptr},
        {"--value", nullptr, "the diary's value aim instead of a category's goal",
         &CommandLine::value, nullptr},
    };
    return options;
}

const Option* FindOption(const std::string& name) {
    for (const Option& o : AllOptions())
        if (name == o.name) return &o;
    return nullptr;
}

int ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::ostream& err) {
    if (args.empty()) return UsageError(err, "no command given");
    line.command = args[0];
    const Command* command = FindCommand(line.command);
    if (!command) return UsageError(err, "unknown command '" + args[0] + "'");
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            if (command->operands.max == 0)
                return UsageError(err, "unexpected argument '" + arg + "'");
            line.operands.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const std::vector<std::string>& takes = command->options;
        const Option* option = FindOption(arg);
        if (!option || std::find(takes.begin(), takes.end(), arg) == takes.end())
            return UsageError(err, "unknown option '" + arg + "' for " + line.command);
        if (option->flag) {
            if (hasValue) return UsageError(err, arg + " takes no value");
            line.*(option->flag) = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) return UsageError(err, "option " + arg + " needs a value");
            value = args[++i];
        }
        const std::string problem = option->take(value, *command, line);
        if (!problem.empty()) return UsageError(err, problem);
    }
    if (line.all && !line.operands.empty())
        return UsageError(err, "give either --all or periods, not both");
    if (command->needs) {
        const std::string missing = command->needs(line);
        if (!missing.empty()) return UsageError(err, missing);
    }
    const Operands& operands = command->operands;
    if (line.operands.size() < operands.min || line.operands.size() > operands.max)
        return UsageError(err, operands.problem);
    if (line.format.empty() && !command->formats.empty()) line.format = command->formats.front();
    return 0;
}

} // namespace zorvan
