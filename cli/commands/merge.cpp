// merge: another copy of the diary (from another machine, a backup) brought
// into the diary by the two-way merge (data/merge.h), keeping what either
// holds; lists the days that came in and the conflicts.
#include "data/merge.h"
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "data/datafile.h"
#include "data/textforms.h"

#include <optional>
#include <string>

namespace zorvan {

int RunMergeCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    const std::string& path = line.data;
    const std::string& otherPath = line.operands[0];

    // The other diary is read first and only read: a diary that is not there
    // or not whole would bring in only part of itself, so nothing is merged.
    Diary other;
    const LoadResult read = LoadTables(otherPath, other);
    switch (read.Status) {
    case LoadStatus::Complete:
        break;
    case LoadStatus::EndedEarly:
    case LoadStatus::ExtraBytes:
        err << "zorvan-cli: " << otherPath << " is damaged: " << read.Message
            << "; nothing was merged\n";
        return kExitDamagedDiary;
    case LoadStatus::NoFile:
    case LoadStatus::CannotOpen:
        err << "zorvan-cli: cannot read " << otherPath << ": "
            << (read.Message.empty() ? "there is no such file" : read.Message)
            << "; nothing was merged\n";
        return 1;
    }
    // Only what a writer of the program could have written is taken: a day
    // without a date or a record outside its day would be saved and make
    // every later report of the diary fail.
    if (const std::optional<std::string> unwritable = UnwritableDay(other)) {
        err << "zorvan-cli: " << otherPath << " is damaged: " << *unwritable
            << "; nothing was merged\n";
        return kExitDamagedDiary;
    }

    DiaryForChange diary(path, "merge into", "nothing was merged", context.settings.waitMs);
    if (int status = diary.Open(line.dryRun, err)) return status;
    if (line.dryRun) {
        if (int status = diary.CheckDryRun(line.defaultData, err)) return status;
    }
    const MergeReport report = MergeDiaryInto(diary.Tables(), other);
    if (!line.dryRun && report.changed) {
        if (int status = diary.Save(err)) return status;
    }

    for (double date : report.daysIn)
        out << "day: " << IsoDate(date) << "\n";
    for (const MergeConflict& conflict : report.conflicts)
        out << "conflict: " << ConflictText(conflict) << "\n";
    out << "merged: " << report.daysIn.size() << " days, " << report.conflicts.size()
        << " conflicts\n";
    PrintWhatWasWritten(out, path, line.dryRun, report.changed);
    return 0;
}

} // namespace zorvan
