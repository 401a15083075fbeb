// move: a record to another start, its length kept.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

// Takes an optional record number, the date and the new start, and hands them to RunRecordEdit as
// one Move edit.
int RunMoveCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Move;
    std::vector<std::string> words = line.operands;
    if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    // Once the number is taken, the new start has to be the only word left.
    if (words.size() != 1) return UsageError(err, "move needs [@N] HH:MM");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    const std::optional<int32_t> to = TimeOperand(words[0], "START", err);
    if (!to) return 2;
    edit.from = *to;
    return RunRecordEdit(line, context, edit, "moved");
}

} // namespace zorvan
