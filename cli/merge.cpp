/*
 * Reads the other diary whole into memory, opens the user's own for a change, lets MergeDiaryInto
 * work on its tables and prints what the report holds. The order matters: a missing or damaged
 * other diary ends the command before the user's own is opened, and the listing starts only once
 * any save has succeeded.
 */
#include "cli/merge.h"

#include "cli/cli.h"
#include "cli/import.h"
#include "data/datafile.h"
#include "data/merge.h"
#include "data/textforms.h"

namespace zorvan {

int RunMerge(const MergeRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& path = request.dataPath;

    // The other diary is read first and only read: a diary that is not there
    // or not whole would bring in only part of itself, so nothing is merged.
    Diary other;
    const LoadResult read = LoadTables(request.other, other);
    switch (read.Status) {
    case LoadStatus::Complete:
        break;
    case LoadStatus::EndedEarly:
    case LoadStatus::ExtraBytes:
        err << "zorvan-cli: " << request.other << " is damaged: " << read.Message
            << "; nothing was merged\n";
        return kExitDamagedDiary;
    case LoadStatus::NoFile:
    case LoadStatus::CannotOpen:
        err << "zorvan-cli: cannot read " << request.other << ": "
            << (read.Message.empty() ? "there is no such file" : read.Message)
            << "; nothing was merged\n";
        return 1;
    }

    DiaryForChange diary(path, "merge into", "nothing was merged");
    if (int status = diary.Open(request.dryRun, err)) return status;
    const MergeReport report = MergeDiaryInto(diary.Tables(), other);
    // When nothing changed the save is skipped, yet the conflicts are still listed and the status
    // is 0.
    if (!request.dryRun && report.changed) {
        if (int status = diary.Save(err)) return status;
    }

    for (double date : report.daysIn)
        out << "day: " << IsoDate(date) << "\n";
    for (const MergeConflict& conflict : report.conflicts)
        out << "conflict: " << ConflictText(conflict) << "\n";
    out << "merged: " << report.daysIn.size() << " days, " << report.conflicts.size()
        << " conflicts\n";
    // Told last and given both flags, since a dry run and a merge without changes both leave the
    // file unwritten.
    PrintWhatWasWritten(out, path, request.dryRun, report.changed);
    return 0;
}

} // namespace zorvan
