#pragma once
// zorvan-cli undo: the changes the commands of the shell made to a diary and
// its running record, kept as steps that can be taken back, the latest
// first, while the files are still exactly what the step's command left.
//
//   UndoRecorder step(dataPath, "stop");   // before the command
//   ... the command changes the diary or the running record ...
//   step.Keep(&why);                       // after it succeeded
//   ...
//   UndoOutcome undone = UndoLatest(dataPath, waitMs);
//
// A step holds the files as they were before its command: the diary by a
// second name of the file the command replaced (every save writes a new file,
// so the old one is never written again), copied only where no link can be
// made, and the running record's few bytes. The steps live in the user's
// state folder ($XDG_STATE_HOME/zorvan/undo-<hash of the diary's path>/),
// never beside the diary, so that a sync tool does not carry them to another
// machine, where they would take back what that machine never did. The
// window's own undo stays in the window.
#include <optional>
#include <string>

#include <sys/stat.h>

#include "data/indexcache.h"

namespace zorvan {

// How many steps are kept for a diary; the oldest go first.
constexpr int kUndoSteps = 10;

// The folder of the steps of the diary at dataPath (resolved), ending in
// "/"; empty without a state folder.
std::string UndoFolder(const std::string& dataPath);

class UndoRecorder {
  public:
    // Notes the diary at dataPath and its running record as they are, before
    // a command (what: "stop", "add" ...) changes them.
    UndoRecorder(const std::string& dataPath, const std::string& what);
    ~UndoRecorder();
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;

    // After the command succeeded: keeps a step when the diary or the
    // running record changed. False with *error when the step could not be
    // kept (the command's work stands; only its undo is lost).
    bool Keep(std::string* error);

  private:
    std::string dataPath_, what_;
    int diaryFd_ = -1; // the diary as it was, held open
    std::optional<struct stat> diaryBefore_;
    std::optional<std::string> runningBefore_;
};

struct UndoOutcome {
    // 0: taken back; 3: nothing to take back, or the files changed since;
    // 1: it failed.
    int Status = 0;
    std::string Message; // what was taken back, or why not
};

// Takes back the latest step of the diary at dataPath under its write lock
// (waiting up to waitMs for another writer).
UndoOutcome UndoLatest(const std::string& dataPath, int waitMs);

} // namespace zorvan
