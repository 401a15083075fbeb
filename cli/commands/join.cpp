// join: two adjacent records of one category become one.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

// Reads the two record numbers and the date, and hands them to RunRecordEdit as one Join edit. The
// date is worked out only after both numbers have been found.
int RunJoinCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Join;
    // 0 stands for a number that was not typed, which the check below refuses.
    edit.number = 0;
    std::vector<std::string> words = line.operands;
    if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    if (int status = TakeRecordNumber(words, edit.other, err)) return status;
    if (edit.number == 0 || edit.other == 0 || !words.empty())
        return UsageError(err, "join needs two records: @N @M");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    return RunRecordEdit(line, context, edit, "joined");
}

} // namespace zorvan
