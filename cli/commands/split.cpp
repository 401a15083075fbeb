// split: a record cut in two at a time, both halves of its category and
// comment.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

int RunSplitCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Split;
    std::vector<std::string> words = line.operands;
    if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    if (words.size() != 1) return UsageError(err, "split needs [@N] HH:MM");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    const std::optional<int32_t> at = TimeOperand(words[0], "TIME", err);
    if (!at) return 2;
    edit.from = *at;
    return RunRecordEdit(line, context, edit, "split");
}

} // namespace zorvan
