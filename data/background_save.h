#pragma once
// Saving while the user works: snapshots of the diary are put on disk by a
// thread of their own, so the window never waits for the disk. One snapshot
// is written at a time, in the order they came; a snapshot that arrives while
// another waits replaces it, since only the latest state matters. The file on
// disk is therefore always the latest snapshot written or the one before it.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "data/store.h"

namespace zorvan {

// Runs a write and turns anything it throws (no memory for a large merge,
// above all) into a failed save with its reason: on the saving thread an
// exception would end the program, and with it every change not yet saved.
SaveOutcome GuardedWrite(const std::function<SaveOutcome()>& write);

class BackgroundSave {
  public:
    // Told on the saving thread after each write, with the number the
    // snapshot got from Submit.
    using Done = std::function<void(const SaveOutcome& outcome, uint64_t snapshot)>;

    // Writes the snapshot to disk and says how it went.
    using Write = std::function<SaveOutcome(const std::string& bytes)>;

    BackgroundSave(DiaryStore& store, Done done);
    // Writes through write instead of a store (tests fail writes so).
    BackgroundSave(Write write, Done done);
    // Writes what is still waiting, then ends the thread.
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // Hands a snapshot over and returns at once with its number (1, 2, ...).
    uint64_t Submit(std::string bytes);
    // Returns once every snapshot handed over has been written or replaced;
    // the store is then free for the caller.
    void Wait();
    // True when nothing is waiting or being written: the store is free.
    bool Idle();

  private:
    void Run();

    Write write_;
    Done done_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;
    bool hasPending_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    uint64_t submitted_ = 0;
    std::thread thread_;
};

} // namespace zorvan
