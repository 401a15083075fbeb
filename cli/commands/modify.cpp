// modify: a record's start, end or both, typed anew.
#include "cli/help.h"
#include "cli/recordedit.h"

namespace zorvan {

// Turns the typed words into one edit of a record's times and hands it to RunRecordEdit. The word
// after the optional record number chooses the kind of edit and how many times must follow.
int RunModifyCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    RecordEdit edit;
    std::vector<std::string> words = line.operands;
    if (int status = TakeRecordNumber(words, edit.number, err)) return status;
    const std::optional<double> date = DateOfLine(line, context.settings.now(), err);
    if (!date) return 2;
    edit.date = *date;
    const std::string what = words.empty() ? "" : words[0];
    if (what == "start" || what == "end") {
        // The counts include the word itself, so words[1], and words[2] for a range, exist when
        // they are read below.
        if (words.size() != 2) return UsageError(err, "modify " + what + " needs one HH:MM");
        edit.kind = what == "start" ? RecordEdit::Kind::Start : RecordEdit::Kind::End;
    } else if (what == "range") {
        if (words.size() != 3) return UsageError(err, "modify range needs START END");
        edit.kind = RecordEdit::Kind::Range;
    } else {
        return UsageError(err, "modify needs start HH:MM, end HH:MM or range START END");
    }
    const std::optional<int32_t> from = TimeOperand(words[1], what == "end" ? "END" : "START", err);
    if (!from) return 2;
    // A lone end time goes into from as well; edit.kind tells which side it is.
    edit.from = *from;
    if (edit.kind == RecordEdit::Kind::Range) {
        const std::optional<int32_t> to = TimeOperand(words[2], "END", err);
        if (!to) return 2;
        edit.to = *to;
    }
    return RunRecordEdit(line, context, edit, "modified");
}

} // namespace zorvan
