// category: a record booked under another category of the table.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

// Builds a RecordEdit from the operands and the line's day, then leaves the change to
// RunRecordEdit; a bad operand or date returns before that.
int RunCategoryCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Category;
    std::vector<std::string> words = line.operands;
    // A lone word is taken as the category, even one starting with "@"; only of two words is one
    // read as a number.
    if (words.size() == 2)
        if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    if (words.size() != 1) return UsageError(err, "category needs [@N] CATEGORY");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    edit.text = words.back();
    return RunRecordEdit(line, context, edit, "modified");
}

} // namespace zorvan
