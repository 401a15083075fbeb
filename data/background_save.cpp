/*
 * Writes snapshots on one thread that lives as long as its object. Submit fills a single pending
 * slot and wakes Run, which empties it and writes with the mutex released. One mutex guards the
 * slot, flags and counter; one condition variable wakes both Run and the callers of Wait.
 */
#include "data/background_save.h"

#include <exception>
#include <new>
#include <utility>

namespace zorvan {

SaveOutcome GuardedWrite(const std::function<SaveOutcome()>& write) {
    try {
        return write();
    } catch (const std::bad_alloc&) {
        SaveOutcome outcome;
        outcome.Message = "there was not enough memory to save it";
        return outcome;
    } catch (const std::exception& e) {
        SaveOutcome outcome;
        outcome.Message = std::string("saving it failed: ") + e.what();
        return outcome;
    } catch (...) {
        SaveOutcome outcome;
        outcome.Message = "saving it failed for a reason that was not told";
        return outcome;
    }
}

BackgroundSave::BackgroundSave(DiaryStore& store, Done done)
    : BackgroundSave([&store](const std::string& bytes) { return store.Write(bytes); },
                     std::move(done)) {}

// Run uses the other members at once, so thread_ must stay declared last.
BackgroundSave::BackgroundSave(Write write, Done done)
    : write_(std::move(write)), done_(std::move(done)), thread_([this] { Run(); }) {}

BackgroundSave::~BackgroundSave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

uint64_t BackgroundSave::Submit(std::string bytes) {
    uint64_t number;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(bytes);
        hasPending_ = true;
        number = ++submitted_;
    }
    changed_.notify_all();
    return number;
}

void BackgroundSave::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !hasPending_ && !writing_; });
}

bool BackgroundSave::Idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !hasPending_ && !writing_;
}

void BackgroundSave::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return hasPending_ || stopping_; });
        if (!hasPending_) return; // stopping, and nothing left to write
        std::string bytes = std::move(pending_);
        pending_.clear();
        hasPending_ = false;
        writing_ = true;
        // Read under the same lock that took the bytes, so the number is theirs: with 2 and 3
        // submitted during the write of 1, done_ hears 1, then 3.
        const uint64_t number = submitted_;
        lock.unlock();
        const SaveOutcome outcome = GuardedWrite([&] { return write_(bytes); });
        // writing_ is still true here, so a call of Wait from done_ would never return, while
        // Submit works because the mutex is free.
        if (done_) done_(outcome, number);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

} // namespace zorvan
