// completion: the completion script of a shell, made from the command table.
#include "cli/completion.h"
#include "cli/commands.h"
#include "cli/help.h"

namespace zorvan {

int RunCompletionCommand(const CommandLine& line, const CommandContext& context) {
    const std::optional<std::string> script = CompletionScript(line.operands[0]);
    if (!script)
        return UsageError(context.err, "no completion for the shell '" + line.operands[0] +
                                           "' (bash, zsh or fish)");
    context.out << *script;
    return 0;
}

} // namespace zorvan
