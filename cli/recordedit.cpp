/*
 * Carries a change of the diary's records from the command line to the saved file. RunRecordEdit
 * gives ChangeDiary a callback that applies the edit; ChangeDiary takes the lock, opens the diary,
 * runs the callback and saves only when it returns 0. The outcome comes back through a captured
 * variable, so changes and warnings are printed only after the save succeeded.
 */
#include "cli/recordedit.h"

#include "cli/arguments.h"
#include "cli/diaryforchange.h"
#include "cli/help.h"
#include "data/clock.h"
#include "track/transaction.h"

namespace zorvan {

std::optional<double> DateOfLine(const CommandLine& line, std::time_t now, std::ostream& err) {
    if (!line.date) return LocalMomentOf(now).date;
    return DateArgument(*line.date, "--date", now, err);
}

// Looks at the first word only: {"@2", "x"} becomes {"x"}, and a list that is empty or starts
// otherwise is left alone with status 0.
int TakeRecordNumber(std::vector<std::string>& words, int32_t& number, std::ostream& err) {
    if (words.empty() || words.front().empty() || words.front()[0] != '@') return 0;
    const std::optional<int32_t> read = ReadRecordNumber(words.front());
    if (!read)
        return UsageError(err, "bad record number '" + words.front() + "' (@1 is the latest)");
    number = *read;
    // Removed only after a good reading, so a refused number leaves words as they were.
    words.erase(words.begin());
    return 0;
}

std::optional<int32_t> TimeOperand(const std::string& text, const std::string& what,
                                   std::ostream& err) {
    return ClockArgument(text, what, err);
}

int ChangeDiary(const CommandLine& line, const CommandContext& context, const std::string& doing,
                const std::string& nothing,
                const std::function<int(Diary& tables, DiaryEditor& editor)>& change) {
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    // The lock of a change of the running record, as add takes it: a change
    // start or stop was cut short in is settled before the diary is read.
    RunningTransaction transaction(line.data);
    if (!transaction.Begin(context.settings.waitMs)) {
        err << "zorvan-cli: cannot " << doing << " " << line.data << ": " << transaction.Error()
            << "; " << nothing << "\n";
        return 1;
    }
    if (!transaction.Settled().empty())
        err << "zorvan-cli: note: " << transaction.Settled() << "\n";
    DiaryForChange diary(line.data, doing, nothing, context.settings.waitMs);
    // Must be said before Open: the transaction above already holds the lock, and it outlives the
    // diary because it is declared first.
    diary.LockHeld();
    if (int status = diary.Open(false, err)) return status;
    DiaryEditor editor(diary.Tables());
    // Leaving here drops whatever change did to the tables, since they are only in memory until
    // Save.
    if (int status = change(diary.Tables(), editor)) return status;
    return diary.Save(err);
}

int RunRecordEdit(const CommandLine& line, const CommandContext& context, const RecordEdit& edit,
                  const std::string& verb) {
    std::ostream& err = context.err;
    EditOutcome outcome;
    const int status = ChangeDiary(line, context, "change a record in", "nothing was changed",
                                   [&](Diary& tables, DiaryEditor& editor) {
                                       outcome = ApplyRecordEdit(tables, editor, edit);
                                       if (outcome.Ok) return 0;
                                       err << "zorvan-cli: " << outcome.Message
                                           << "; nothing was changed\n";
                                       return 3;
                                   });
    // Covers a refused edit and a failed open or save alike; each has already been told on err.
    if (status) return status;
    for (const std::string& w : outcome.Warnings)
        err << "zorvan-cli: warning: " << w << "\n";
    for (const std::string& c : outcome.Changed)
        context.out << verb << ": " << c << "\n";
    return 0;
}

} // namespace zorvan
