#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/stdout.h"
#include "data/lock.h"
#include "data/paths.h"
#include "undo/steps.h"

#include <optional>

namespace zorvan {

namespace {

// The command as undo names it: its words, without where the diary is.
std::string UndoText(const std::vector<std::string>& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            ++i;
            continue;
        }
        if (args[i].rfind("--data=", 0) == 0) continue;
        if (!text.empty()) text += ' ';
        text += args[i];
    }
    return text;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const ChartWriter& writeChart, const CliSettings& settings) {
    // Help and version come first, wherever they stand, as users of other
    // tools expect.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            const size_t at = CommandPosition(args);
            out << Help(at < args.size() ? args[at] : "");
            return 0;
        }
    }
    if (!args.empty() && args[0] == "--version") {
        out << "zorvan-cli " << ZORVAN_VERSION << "\n";
        return 0;
    }
    CommandLine line;
    if (int status = ParseCommandLine(args, line, err)) return status;
    // A lock this command takes tells whoever it keeps waiting what holds it.
    DiaryLock::SetHolderName("zorvan-cli " + line.command);
    ForgetSavedDiaries();
    // A completion script is the same for every diary: made at build time,
    // it must not depend on a home folder.
    if (line.data.empty() && line.command != "completion") {
        std::string why;
        line.data = DefaultDataPath(&why);
        // A completion script is the same for every diary: made at build time,
    // it must not depend on a home folder.
    if (line.data.empty() && line.command != "completion") {
            err << "zorvan-cli: " << why << "\n";
            return 1;
        }
        line.defaultData = true;
    }
    const Command* command = FindCommand(line.command);
    // What the command changes can be taken back by undo: the files as they
    // are now are noted before it runs, and kept as a step when it did.
    std::optional<UndoRecorder> step;
    if (command->undoable && !line.dryRun) step.emplace(line.data, UndoText(args));
    const int status = command->run(line, {out, err, writeChart, settings});
    std::string why;
    if (status == 0 && step && !step->Keep(&why))
        err << "zorvan-cli: warning: this change cannot be undone: " << why << "\n";
    return status;
}

} // namespace zorvan
