#pragma once
// The diary of a command that changes it, and what such a command says of
// its write.
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "cli/options.h"
#include "data/store.h"
#include "data/util.h"

namespace zorvan {

// The diary of a command that changes it, opened as the program opens it:
// read whole through the store (a damaged file copied aside), and saved
// through the store, which locks the diary for the write and merges what
// others wrote meanwhile; or, for a dry run, only read, without any copy.
// `doing` names the command's work in messages ("import into"), `nothing`
// what is not done on a failure ("nothing was imported"); a save waits up to
// waitMs for another writer's write.
class DiaryForChange {
  public:
    DiaryForChange(std::string path, std::string doing, std::string nothing, int waitMs)
        : path_(std::move(path)), doing_(std::move(doing)), nothing_(std::move(nothing)),
          waitMs_(waitMs) {}

    // Returns 0, or exit status 1 with the reason on err.
    int Open(bool dryRun, std::ostream& err);
    // Open, reading only the category table, the days dated from first to
    // last (whole-day serials) and, when compounds, the compound table, when
    // the diary's summary says where they lie (see DiaryStore::OpenDates):
    // for a command that books records of those dates. Saves once.
    int OpenDates(double first, double last, bool compounds, std::ostream& err);
    // For a dry run, after Open: the checks of the real run (may the diary
    // be written, is its folder there), so that a dry run fails where the
    // real one would. folderMadeOnWrite: the real run makes the folder (the
    // program's own diary). Returns 0, or exit status 1 with the reason on
    // err.
    int CheckDryRun(bool folderMadeOnWrite, std::ostream& err) const;
    // Returns 0, or exit status 1 with the reason on err; warnings on err too.
    int Save(std::ostream& err);

    // The caller holds the diary's write lock (a RunningTransaction): Save
    // writes under it instead of taking the lock itself.
    void LockHeld() { lockHeld_ = true; }

    Diary& Tables() { return diary_; }
    // Whether Open found a diary (and not an empty one in its place).
    bool Found() const { return found_; }

  private:
    int Opened(const OpenResult& opened, std::ostream& err);

    std::string path_, doing_, nothing_;
    int waitMs_;
    Diary diary_;
    std::unique_ptr<DiaryStore> store_;
    bool found_ = false;
    bool lockHeld_ = false;
};

// Before a command writes the program's own diary: its folder is made, as
// only a write may make it. Returns 0, or 1 with the reason on err.
int PrepareToWrite(const CommandLine& line, std::ostream& err);

// The last line of a command that may change the diary: "dry run: nothing
// was written to PATH", "unchanged: PATH" (nothing to write) or "saved: PATH".
void PrintWhatWasWritten(std::ostream& out, const std::string& path, bool dryRun, bool changed);

} // namespace zorvan
