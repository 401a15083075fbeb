/*
 * Turns the words of a command line into a CommandLine, driven by one table of options. An entry
 * of the table either points at the bool it sets or names a function that checks the value, stores
 * it and returns the problem as text. ParseCommandLine finds the command first, because the
 * options and formats allowed depend on it, and then walks the words again. Both walks must agree
 * on which words are values of options, so a change to one needs the same change in the other. The
 * first problem ends the reading and leaves the line partly filled.
 */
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

// The place in names is the number stored, so the order must stay as it is: "sun" gives 0 and
// "wed" gives 3, counted as CommandLine::firstDay counts. The match is exact, so "Wed" is refused.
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
    // Assigned both ways, not only set to true, so that the last --mode wins: "--mode percent
    // --mode time" ends with false.
    line.percent = value == "percent";
    return "";
}

// The formats come from the command, so a word one command takes may be refused by another. This
// is why the command must be known before any option is read.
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
    // Both sides must hold something: "work", "=Work" and "work=" are refused, while "a=b=c" gives
    // the tag "a" and the category "b=c".
    if (is == std::string::npos || is == 0 || is + 1 == value.size())
        return "bad --map '" + value + "' (TAG=CATEGORY)";
    const std::string tag = value.substr(0, is), category = value.substr(is + 1);
    // Repeating a pair word for word is accepted and stored again; only a second, different
    // category for the same tag is a problem.
    for (const auto& [known, to] : line.map) {
        if (known == tag && to != category) return "--map sends '" + tag + "' to two categories";
    }
    line.map.emplace_back(tag, category);
    return "";
}

// Splits the value at its commas and appends, so several --rows options add up. Empty pieces are
// kept: "a,,b" gives three names with an empty one in the middle, and an empty value gives one
// empty name.
std::string TakeRows(const std::string& value, const Command&, CommandLine& line) {
    size_t start = 0;
    for (;;) {
        size_t comma = value.find(',', start);
        // For the last piece comma is npos, and npos - start is still at least as long as what
        // remains, so substr stops at the end of the text.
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
    // Assigning makes the optional hold a text even when that text is empty, so the command can
    // tell an option given with an empty value from one not given.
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

std::string TakeSince(const std::string& value, const Command&, CommandLine& line) {
    line.since = value;
    return "";
}

std::string TakeUntil(const std::string& value, const Command&, CommandLine& line) {
    line.until = value;
    return "";
}

} // namespace

// Every option of every command. Which command takes which is the table of
// commands' to say (commands.cpp).
const std::vector<Option>& AllOptions() {
    // Built once and never changed, which keeps the pointers FindOption hands out valid. Each
    // entry sets either flag or take, not both: ParseCommandLine calls take whenever flag is null.
    // The value text must be there just when take is, because CommandPosition decides by it
    // whether to pass over the next word.
    static const std::vector<Option> options = {
        {"--data", "FILE", "the diary (default: the one the program opens)", nullptr, TakeData,
         ValueKind::File},
        {"--first-day", "DAY", "the first day of the week: sun, mon, ... sat (default mon)",
         nullptr, TakeFirstDay, ValueKind::Words,
         {"sun", "mon", "tue", "wed", "thu", "fri", "sat"}},
        {"--by", "week|month|year", "the length of a period (default week)", nullptr, TakePeriod,
         ValueKind::Words, {"week", "month", "year"}},
        {"--mode", "time|percent", "the report's cells as times or as percents", nullptr, TakeMode,
         ValueKind::Words, {"time", "percent"}},
        {"--format", "FORMAT", "the form of the output: one of the command's formats", nullptr,
         TakeFormat, ValueKind::Words},
        {"--averages", nullptr, "adds the Average column after Sum", &CommandLine::averages,
         nullptr},
        {"--goals", nullptr, "adds the Goal column", &CommandLine::goals, nullptr},
        {"--all", nullptr, "every period of the list", &CommandLine::all, nullptr},
        {"--rows", "NAME[,NAME ...]", "the captions of the rows to chart", nullptr, TakeRows,
         ValueKind::Category},
        {"--png", "FILE", "the picture to draw", nullptr, TakePng, ValueKind::File},
        {"--from", "timew|csv", "what kind of file the source is", nullptr, TakeFrom,
         ValueKind::Words, {"timew", "csv"}},
        {"--calculate", nullptr, "closes the imported days before today", &CommandLine::calculate,
         nullptr},
        {"--dry-run", nullptr, "tells what would change and writes nothing", &CommandLine::dryRun,
         nullptr},
        {"--any-date", nullptr, "takes dates that look mistyped", &CommandLine::anyDate, nullptr},
        {"--strict", nullptr,
         "all or nothing: a day the diary keeps otherwise refuses the whole import",
         &CommandLine::strict, nullptr},
        {"--map", "TAG=CATEGORY", "sends a tag to a category the diary has", nullptr, TakeMap,
         ValueKind::Text},
        {"--before", "DATE", "the days dated before DATE (default today)", nullptr, TakeBefore,
         ValueKind::Date},
        {"--at", "TIME", "at that time (HH:MM, yesterday HH:MM, YYYY-MM-DD HH:MM) instead of now",
         nullptr, TakeAt, ValueKind::Time},
        {"--date", "DATE", "on DATE instead of today", nullptr, TakeDate, ValueKind::Date},
        {"--as", "CATEGORY", "booked under CATEGORY instead of the record's own", nullptr, TakeAs,
         ValueKind::Category},
        {"--value", nullptr, "the diary's value aim instead of a category's goal",
         &CommandLine::value, nullptr},
        {"--names", nullptr, "only the names, one a line", &CommandLine::names, nullptr},
        {"--yes", nullptr, "does what cannot be taken back without asking", &CommandLine::yes,
         nullptr},
        {"--since", "DATE", "from DATE on (a word's first date)", nullptr, TakeSince,
         ValueKind::Date},
        {"--until", "DATE", "up to DATE (a word's last date)", nullptr, TakeUntil,
         ValueKind::Date},
    };
    return options;
}

// The name must match whole, dashes included; for "--data=D" the caller has to cut off the "=D"
// first, or nothing is found.
const Option* FindOption(const std::string& name) {
    for (const Option& o : AllOptions())
        if (name == o.name) return &o;
    return nullptr;
}

size_t CommandPosition(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only words that start with two dashes and go on after them are options; "--" alone, "-"
        // and "-x" count as plain words.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") return i;
        // An option's value is no command, however it reads.
        const Option* option = FindOption(arg);
        // For "--data D status" this passes over D and the answer is 2; for "--data=D status" it
        // is 1. When the option is the last word, i runs past the end and args.size() is returned.
        // An unknown option passes over nothing, so its value is taken for the command.
        if (option && option->value && arg.find('=') == std::string::npos) ++i;
    }
    return args.size();
}

int ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::ostream& err) {
    const size_t at = CommandPosition(args);
    if (at == args.size()) return UsageError(err, "no command given");
    line.command = args[at];
    const Command* command = FindCommand(line.command);
    // In "--dat D status" the unknown option does not cover D, so D looks like the command.
    // Blaming the word before it names the real mistake instead of complaining about a command
    // "D".
    if (!command && at > 0 && args[at - 1].rfind("--", 0) == 0 && !FindOption(args[at - 1]) &&
        args[at - 1].find('=') == std::string::npos) {
        std::vector<std::string> names;
        for (const Option& o : AllOptions())
            names.push_back(o.name);
        return UsageError(err, "unknown option '" + args[at - 1] + "'",
                          NearestName(args[at - 1], names));
    }
    if (!command) {
        std::vector<std::string> names;
        for (const Command& c : AllCommands())
            names.push_back(c.name);
        return UsageError(err, "unknown command '" + line.command + "'",
                          NearestName(line.command, names));
    }
    // Options stand before the command or after it, as the user's habit
    // has it: "zorvan-cli --data D status" as well as "status --data D".
    for (size_t i = 0; i < args.size(); ++i) {
        if (i == at) continue;
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
            // A command without operands refuses the stray word at once and by name; for the
            // others the number of operands is checked after the loop.
            if (command->operands.max == 0)
                return UsageError(err, "unexpected argument '" + arg + "'");
            line.operands.push_back(arg);
            continue;
        }
        std::string value;
        bool hasValue = false;
        // The first '=' ends the name, so "--map=a=b" passes "a=b" on. hasValue is kept apart from
        // value because "--rows=" gives an empty value, which is not the same as none.
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const std::vector<std::string>& takes = command->options;
        const Option* option = FindOption(arg);
        // An option of another command is treated like one that does not exist, and the suggestion
        // is drawn only from what this command takes.
        if (!option || std::find(takes.begin(), takes.end(), arg) == takes.end())
            return UsageError(err, "unknown option '" + arg + "' for " + line.command,
                              NearestName(arg, takes));
        if (option->flag) {
            if (hasValue) return UsageError(err, arg + " takes no value");
            line.*(option->flag) = true;
            continue;
        }
        if (!hasValue) {
            // The value of an option before the command was passed over
            // when the command was looked for; it is the next word here too.
            if (i + 1 >= args.size() || i + 1 == at)
                return UsageError(err, "option " + arg + " needs a value");
            // The next word is taken as it stands, even if it begins with "--", just as
            // CommandPosition passed over it.
            value = args[++i];
        }
        const std::string problem = option->take(value, *command, line);
        if (!problem.empty()) return UsageError(err, problem);
    }
    // This and the checks below look at the whole line, so they wait until every word is read:
    // options and operands may come in any order.
    if (line.all && !line.operands.empty())
        return UsageError(err, "give either --all or periods, not both");
    // Asked before the operands are counted, so its message is the one shown when both checks
    // would fail.
    if (command->needs) {
        const std::string missing = command->needs(line);
        if (!missing.empty()) return UsageError(err, missing);
    }
    const Operands& operands = command->operands;
    if (line.operands.size() < operands.min || line.operands.size() > operands.max)
        return UsageError(err, operands.problem);
    // Filled in last, so that a format the user gave stays. The first of a command's formats is
    // therefore its default, and reordering that list changes what is printed; a command without
    // formats keeps the text empty.
    if (line.format.empty() && !command->formats.empty()) line.format = command->formats.front();
    return 0;
}

} // namespace zorvan
