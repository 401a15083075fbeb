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
#include "cli/diaryforchange.h"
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
