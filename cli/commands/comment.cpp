// comment: a record's comment typed anew (an empty text takes it away).
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

int RunCommentCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    edit.kind = RecordEdit::Kind::Comment;
    std::vector<std::string> words = line.operands;
    // One word is the comment, even one that starts with "@".
    if (words.size() == 2)
        if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    if (words.size() != 1)
        return UsageError(err, "comment needs [@N] TEXT (a TEXT of several words in quotes)");
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    edit.text = words.back();
    return RunRecordEdit(line, context, edit, "modified");
}

} // namespace zorvan
