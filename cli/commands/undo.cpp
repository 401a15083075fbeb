// undo: the last change a command of the shell made, taken back.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "undo/steps.h"

namespace zorvan {

int RunUndoCommand(const CommandLine& line, const CommandContext& context) {
    const UndoOutcome undone = UndoLatest(line.data, context.settings.waitMs);
    if (undone.Status != 0) {
        context.err << "zorvan-cli: " << undone.Message << "\n";
        return undone.Status;
    }
    context.out << undone.Message << "\n";
    return 0;
}

} // namespace zorvan
