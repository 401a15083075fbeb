#pragma once
// zorvan-cli's commands: the one table of them (commands.cpp), from which
// the parsing, the usage and the help come, and the run function of each,
// one file a command in cli/commands/.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/options.h"

namespace zorvan {

// What a command runs with besides its line.
struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    const ChartWriter& writeChart;
    const CliSettings& settings;
};

// How many operands a command takes, and what to say when there are fewer
// or more.
struct Operands {
    static constexpr size_t kMany = static_cast<size_t>(-1);
    size_t min = 0, max = 0;
    const char* problem = "";
};

struct Command {
    const char* name;
    // The usage after the name; a line that goes on starts with blanks.
    const char* synopsis;
    // What it does, for the help: lines of at most 67 characters.
    const char* description;
    std::vector<std::string> options; // the options it takes
    Operands operands;
    // The values --format takes, the default first; none without --format.
    std::vector<std::string> formats;
    // What the line must hold beyond its operands: empty, or what is
    // missing. nullptr when nothing is.
    std::string (*needs)(const CommandLine& line);
    int (*run)(const CommandLine& line, const CommandContext& context);
    // What the shells' completion offers for the operands: the words of
    // operandWords first (an action such as set), then values of this kind
    // (a category of the diary, a date word, a file).
    ValueKind operandKind = ValueKind::None;
    std::vector<std::string> operandWords = {};
    // Whether undo can take back what it did (the diary and its running
    // record as they were before it are kept as a step).
    bool undoable = false;
};

// Every command, in the order the help lists them.
const std::vector<Command>& AllCommands();
// The command of a name, or nullptr.
const Command* FindCommand(const std::string& name);

// The run function of each command, in cli/commands/NAME.cpp.
int RunDumpCommand(const CommandLine& line, const CommandContext& context);
int RunUndoCommand(const CommandLine& line, const CommandContext& context);
int RunWeeksCommand(const CommandLine& line, const CommandContext& context);
int RunReportCommand(const CommandLine& line, const CommandContext& context);
int RunChartCommand(const CommandLine& line, const CommandContext& context);
int RunRecordsCommand(const CommandLine& line, const CommandContext& context);
int RunImportCommand(const CommandLine& line, const CommandContext& context);
int RunCalculateCommand(const CommandLine& line, const CommandContext& context);
int RunMergeCommand(const CommandLine& line, const CommandContext& context);
int RunStartCommand(const CommandLine& line, const CommandContext& context);
int RunStopCommand(const CommandLine& line, const CommandContext& context);
int RunCancelCommand(const CommandLine& line, const CommandContext& context);
int RunStatusCommand(const CommandLine& line, const CommandContext& context);
int RunAddCommand(const CommandLine& line, const CommandContext& context);
int RunListCommand(const CommandLine& line, const CommandContext& context);
int RunContinueCommand(const CommandLine& line, const CommandContext& context);
int RunModifyCommand(const CommandLine& line, const CommandContext& context);
int RunMoveCommand(const CommandLine& line, const CommandContext& context);
int RunSplitCommand(const CommandLine& line, const CommandContext& context);
int RunJoinCommand(const CommandLine& line, const CommandContext& context);
int RunDeleteCommand(const CommandLine& line, const CommandContext& context);
int RunCommentCommand(const CommandLine& line, const CommandContext& context);
int RunCategoryCommand(const CommandLine& line, const CommandContext& context);
int RunReopenCommand(const CommandLine& line, const CommandContext& context);
int RunGoalsCommand(const CommandLine& line, const CommandContext& context);
int RunPathsCommand(const CommandLine& line, const CommandContext& context);
int RunCategoriesCommand(const CommandLine& line, const CommandContext& context);
int RunCompletionCommand(const CommandLine& line, const CommandContext& context);

} // namespace zorvan
