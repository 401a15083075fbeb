/*
 * Changes the diary and the file of the running record under one lock, and repairs a change that
 * stopped between the two. Begin has to succeed first: it loads running_ and passes a leftover
 * mark to Settle, where DiaryHolds decides between finishing and taking back. Commit writes the
 * mark from running_, calls the caller's write and leaves the last step to PutRunning. running_
 * follows the file only once that step has worked.
 */
#include "track/transaction.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "data/besidefile.h"
#include "data/datafile.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

// Static, so it acts on every transaction of the process until it is reset; left empty, it changes
// nothing in Commit.
std::optional<bool> RunningTransaction::CutShortAfterDiary;

// An empty list counts as held. Commit sets a mark just for a book with records in it, so the
// answer tells something about the diary.
bool DiaryHolds(const Diary& diary, const std::vector<DatedRecord>& records) {
    for (const DatedRecord& r : records) {
        bool found = false;
        for (int32_t d = 0; d < diary.days.Count() && !found; ++d) {
            const auto* day = diary.days.At<TTimeArray>(d);
            // Compares whole days, so a time of day inside either serial does not matter; a date
            // that is not finite matches nothing.
            if (!std::isfinite(day->Date) || std::floor(day->Date) != std::floor(r.date)) continue;
            for (int32_t k = 0; k < day->Count() && !found; ++k) {
                const auto* record = day->At<TRecord>(k);
                found = record->Name == r.category && record->Start == r.start &&
                        record->Stop == r.stop && record->Comment == r.comment;
            }
        }
        if (!found) return false;
    }
    return true;
}

RunningTransaction::RunningTransaction(const std::string& dataPath)
    : dataPath_(ResolvePath(dataPath)), lock_(DiaryLock::Role::Write) {}

bool RunningTransaction::Begin(int waitMs) {
    if (!lock_.Lock(dataPath_, waitMs)) {
        error_ = lock_.Message(dataPath_);
        // The text goes into longer sentences, as in UndoLatest, so a closing full stop is
        // dropped.
        if (!error_.empty() && error_.back() == '.') error_.pop_back();
        return false;
    }
    RemoveStaleBesideTemporaries(dataPath_, std::time(nullptr));
    running_ = ReadRunning(dataPath_);
    // An unreadable running file does not make Begin fail; callers have to look at
    // Running().Status.
    if (running_.Status == RunningState::Status::Running && running_.Change) {
        if (!Settle()) return false;
        // Settle has rewritten or removed the file, while running_ still holds the mark.
        running_ = ReadRunning(dataPath_);
    }
    return true;
}

bool RunningTransaction::Settle() {
    const RunningChange change = *running_.Change;
    Diary diary;
    const LoadResult read = LoadTables(dataPath_, diary);
    // A missing diary is a clear answer: it holds none of the records, so the change is taken
    // back. After any other failure the mark stays, since a wrong guess would book twice or lose
    // the records.
    if (read.Status != LoadStatus::Complete && read.Status != LoadStatus::NoFile) {
        error_ = "a change of the running record was cut short, and the diary cannot be read "
                 "to see whether it was written: " +
                 read.Message;
        return false;
    }
    const RunningRecord& record = running_.Record;
    const std::string what = EscapedText(record.category) + " since " + IsoDate(record.date) +
                             " " + ClockText(record.start);
    if (DiaryHolds(diary, change.book)) {
        // The diary was written: only the last step is missing.
        if (!PutRunning(change.next, true)) return false;
        settled_ = "a change of the running record " + what +
                   " that was cut short was finished: the diary holds it";
    } else {
        // The diary was not written: the record runs as before the change.
        const SaveResult saved = WriteFileAtomically(RunningPath(dataPath_), RunningText(record),
                                                     /*sync=*/true, BesideFileMode(dataPath_));
        if (!saved.Ok) {
            error_ = saved.Message;
            return false;
        }
        settled_ = "a change of the running record " + what +
                   " that was cut short was taken back: it runs as before";
    }
    return true;
}

bool RunningTransaction::PutRunning(const std::optional<RunningRecord>& next, bool sync) {
    const std::string path = RunningPath(dataPath_);
    if (next) {
        const SaveResult saved = WriteFileAtomically(path, RunningText(*next), sync,
                                                     BesideFileMode(dataPath_));
        if (!saved.Ok) error_ = saved.Message;
        return saved.Ok;
    }
    // A file already gone is the state wanted, so a step 3 made a second time succeeds.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error_ = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Leaves running_ alone: Running() goes on giving what Begin read.
bool RunningTransaction::SetRunning(const std::optional<RunningRecord>& next) {
    return PutRunning(next, true);
}

bool RunningTransaction::Commit(const std::vector<DatedRecord>& book,
                                const std::optional<RunningRecord>& next,
                                const DiaryWrite& write) {
    diaryWritten_ = false;
    const bool running = running_.Status == RunningState::Status::Running;
    // Nothing to book (a stop in the minute of the start), or nothing
    // running that a cut could leave booked and running (add): one file
    // changes, and no mark is needed.
    const bool mark = running && !book.empty();
    const std::string path = RunningPath(dataPath_);
    if (mark) {
        RunningChange change;
        change.book = book;
        change.next = next;
        // Until this is on disk the diary must not be touched; a failure here leaves the diary as
        // it was.
        const SaveResult marked = WriteFileAtomically(path, RunningText(running_.Record, &change),
                                                      /*sync=*/true, BesideFileMode(dataPath_));
        if (!marked.Ok) {
            error_ = marked.Message;
            return false;
        }
        if (CutShortAfterDiary && !*CutShortAfterDiary) return false;
    }
    std::string why;
    if (!write(&why)) {
        // The reason given is the one from write. Should the mark fail to come off, the next Begin
        // finds the diary without the records and takes the change back.
        error_ = why;
        // Nothing was booked: the record runs on as it was.
        if (mark)
            WriteFileAtomically(path, RunningText(running_.Record), /*sync=*/true,
                                BesideFileMode(dataPath_));
        return false;
    }
    // Set before the last step, so that after a failure there the caller can tell that the records
    // are booked.
    diaryWritten_ = true;
    if (mark && CutShortAfterDiary && *CutShortAfterDiary) return false;
    // A removal is not flushed: lost in a power cut, it leaves the mark,
    // which the next writer finishes. A record that runs next is, since its
    // file replaces the mark.
    if (!PutRunning(next, next.has_value())) return false;
    // Done last, so a further Commit on this object starts from the record that runs now and
    // carries no old mark.
    running_.Status = next ? RunningState::Status::Running : RunningState::Status::None;
    if (next) running_.Record = *next;
    running_.Change.reset();
    return true;
}

} // namespace zorvan
