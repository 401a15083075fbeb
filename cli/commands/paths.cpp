// paths: where the program keeps the diary and finds its help, as it would
// now.
#include <unistd.h>

#include "cli/commands.h"
#include "data/paths.h"

namespace zorvan {

int RunPathsCommand(const CommandLine& line, const CommandContext& context) {
    context.out << "diary: " << line.data << "\n";
    const std::string help = HelpFilePath();
    context.out << "help: " << help << (::access(help.c_str(), R_OK) == 0 ? "" : " (missing)")
                << "\n";
    return 0;
}

} // namespace zorvan
