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
#include "cli/arguments.h"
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
        if (!before) before = ReadDate(*opts.before, YearOf(context.settings.now()));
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
    request.currentYear = YearOf(context.settings.now());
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
