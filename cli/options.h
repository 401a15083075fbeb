#pragma once
// zorvan-cli's options and the reading of a command line: every option is
// declared once, in options.cpp, with what it takes and what it sets.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "calculation/periods.h"

namespace zorvan {

struct Command;

// A command line as read: the command, what its options set and the
// operands that stand beside them.
struct CommandLine {
    std::string command;
    std::string data;
    bool defaultData = false; // data is the program's own diary, not one --data named
    int firstDay = 1;         // 0 = Sunday
    ReportPeriod period = ReportPeriod::Week;
    bool percent = false;
    bool averages = false;
    bool goals = false; // report --goals
    bool value = false; // goals --value
    bool names = false; // categories --names
    bool yes = false;   // categories delete --yes
    std::string format; // one of the command's formats; its first when none was given
    bool all = false;
    std::string from;
    bool calculate = false;
    bool dryRun = false;
    bool anyDate = false;
    bool strict = false;
    std::vector<std::pair<std::string, std::string>> map; // --map TAG=CATEGORY
    std::optional<std::string> before;
    std::optional<std::string> at;
    std::optional<std::string> as; // stop --as CATEGORY
    std::optional<std::string> date;
    std::optional<std::string> since, until; // records --since, --until
    std::vector<std::string> rows;
    std::string png;
    // What stands on the line besides the options, in order: periods,
    // import's SOURCE, merge's OTHER, the words of a record or a goal.
    std::vector<std::string> operands;
};

// What the value of an option is, for the shells' completion: a file, a
// date (or a date word), a time, a category of the diary, one of the
// option's words (--format: of the command's formats), or any text.
enum class ValueKind { None, File, Date, Time, Category, Words, Text };

struct Option {
    const char* name;  // "--data"
    const char* value; // what follows it ("FILE"), or nullptr for a switch
    const char* help;  // what it means, in one line
    // A switch: the field it sets to true.
    bool CommandLine::*flag;
    // An option with a value: takes the value into the line; returns the
    // usage problem, or an empty text. The command tells the formats it has.
    std::string (*take)(const std::string& value, const Command& command, CommandLine& line);
    ValueKind kind = ValueKind::None;
    // The values of a ValueKind::Words option; the values of --format are
    // each command's formats.
    std::vector<std::string> words = {};
};

// Every option; the option of a name, or nullptr for a name that is none.
const std::vector<Option>& AllOptions();
const Option* FindOption(const std::string& name);

// Where the command's name stands in args: the first word that is neither
// an option nor the value of one; args.size() when there is none.
size_t CommandPosition(const std::vector<std::string>& args);

// Reads args (options before or after the command's name) into line;
// returns 0, or the usage status with the problem told in one line on err.
int ParseCommandLine(const std::vector<std::string>& args, CommandLine& line, std::ostream& err);

} // namespace zorvan
