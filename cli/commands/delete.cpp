// delete: one record taken out of its day. The record is named on the line:
// a delete has no default.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

int RunDeleteCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Delete;
    edit.number = 0;
    std::vector<std::string> words = line.operands;
    if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    if (edit.number == 0 || !words.empty()) return UsageError(err, "delete needs one record: @N");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    return RunRecordEdit(line, context, edit, "deleted");
}

} // namespace zorvan
