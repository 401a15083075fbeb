#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/stdout.h"
#include "data/lock.h"
#include "data/paths.h"

namespace zorvan {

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
    return FindCommand(line.command)->run(line, {out, err, writeChart, settings});
}

} // namespace zorvan
