#pragma once
// Two folders kept alike as a sync tool keeps a diary shared between two
// machines: a file changed on one side since the last sync is copied to the
// other (written beside it, then renamed over it: cp + mv); a file changed on
// both sides is a conflict, settled as Syncthing settles it: one version
// takes the file's place on both sides, and on the side whose version lost,
// that version becomes "base.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.dat" (for
// "base.dat"; "….running" for "base.running"). A file removed on one side and
// unchanged on the other is removed there; removed on one side and changed on
// the other, the changed one comes back.
//
// The tool holds both diaries' write locks while it compares and replaces.
// A tool that does not can put the other machine's version in place between
// a writer's last look at the file and that writer's rename, and the rename
// then throws the other machine's version away: a loss of the sync tool that
// no writer can prevent, and not one these tests look for.
//
// Every round also takes a look at both diaries as a reader would, outside
// the locks: the file must read whole at every look.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/datafile.h"
#include "data/lock.h"
#include "support/tempdir.h"

namespace zorvan::testsupport {

class SyncTool {
  public:
    // folders[0] and folders[1] are machine A's and B's; names the files the
    // tool carries, the diary ("base.dat") first. Both folders hold the
    // same files when the tool is made.
    SyncTool(std::vector<std::string> folders, std::vector<std::string> names, unsigned seed)
        : folders_(std::move(folders)), names_(std::move(names)), rng_(seed) {
        for (const std::string& name : names_)
            last_.push_back(Read(folders_[0] + "/" + name));
    }

    // Up to how long the tool waits between putting a conflict copy beside
    // a file and putting the winning version in the file's place.
    void PauseInConflicts(int ms) { pauseMs_ = ms; }

    // One round over every file; false when a lock could not be had (the
    // round is left for the next one).
    bool Round() {
        std::lock_guard<std::mutex> guard(mutex_);
        ++rounds_;
        {
            DiaryLock lockA, lockB;
            const std::string diary = names_.front();
            if (!lockA.Lock(folders_[0] + "/" + diary, 10000) ||
                !lockB.Lock(folders_[1] + "/" + diary, 10000)) {
                ++lockMisses_;
                return false;
            }
            for (size_t i = 0; i < names_.size(); ++i)
                Carry(i);
        }
        for (const std::string& folder : folders_)
            Look(folder + "/" + names_.front());
        return true;
    }

    // Whether both sides hold the same of every file.
    bool Alike() {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const std::string& name : names_)
            if (Read(folders_[0] + "/" + name) != Read(folders_[1] + "/" + name)) return false;
        return true;
    }

    int Rounds() const { return rounds_; }
    int Carried() const { return carried_; }
    int Conflicts() const { return conflicts_; }
    int Looks() const { return looks_; }
    int DamagedLooks() const { return damaged_; }
    int LockMisses() const { return lockMisses_; }
    // What the first damaged look read.
    std::string FirstDamage() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return firstDamage_;
    }

  private:
    static std::optional<std::string> Read(const std::string& path) {
        if (!FileExists(path)) return std::nullopt;
        return ReadFile(path);
    }

    // cp + mv: the bytes go to a file of the tool's own beside the target,
    // which is then renamed over it.
    void Put(const std::string& folder, const std::string& name,
             const std::optional<std::string>& bytes) {
        const std::string target = folder + "/" + name;
        if (!bytes) {
            std::remove(target.c_str());
            return;
        }
        const std::string temporary = folder + "/.syncthing." + name + ".tmp";
        WriteFile(temporary, *bytes);
        std::rename(temporary.c_str(), target.c_str());
    }

    // "base.sync-conflict-20261216-101500-AAAAAAA.dat" for "base.dat": a
    // time of its own for every conflict, so that no two share a name.
    std::string ConflictName(const std::string& name, int side) {
        const size_t dot = name.rfind('.');
        const std::time_t when = std::time(nullptr) + conflicts_;
        std::tm utc{};
        ::gmtime_r(&when, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        return name.substr(0, dot) + ".sync-conflict-" + stamp + "-" +
               (side == 0 ? "AAAAAAA" : "BBBBBBB") + name.substr(dot);
    }

    void Carry(size_t i) {
        const std::string& name = names_[i];
        const std::optional<std::string> a = Read(folders_[0] + "/" + name);
        const std::optional<std::string> b = Read(folders_[1] + "/" + name);
        std::optional<std::string>& last = last_[i];
        if (a == b) {
            last = a;
            return;
        }
        ++carried_;
        if (a == last) {
            Put(folders_[0], name, b);
            last = b;
        } else if (b == last) {
            Put(folders_[1], name, a);
            last = a;
        } else if (!a || !b) {
            // Removed here, changed there: the change wins.
            const int kept = a ? 0 : 1;
            Put(folders_[1 - kept], name, a ? a : b);
            last = a ? a : b;
        } else {
            // Changed on both sides: the losing side keeps its version as
            // the conflict copy, written whole before the winner takes the
            // file's place (the file itself is never missing).
            ++conflicts_;
            const int loser = static_cast<int>(rng_() % 2);
            const std::optional<std::string>& winner = loser == 0 ? b : a;
            const std::optional<std::string>& lost = loser == 0 ? a : b;
            Put(folders_[loser], ConflictName(name, loser), lost);
            // The moment between the tool's two renames, in which a program
            // watching the folder may already see the copy.
            if (pauseMs_ > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(rng_() % (pauseMs_ + 1)));
            Put(folders_[loser], name, winner);
            last = winner;
        }
    }

    void Look(const std::string& path) {
        Diary diary;
        const LoadResult read = LoadTables(path, diary);
        ++looks_;
        if (read.Status != LoadStatus::Complete || !read.Message.empty()) {
            if (damaged_++ == 0)
                firstDamage_ = path + ": status " + std::to_string(static_cast<int>(read.Status)) +
                               " " + read.Message;
        }
    }

    const std::vector<std::string> folders_;
    const std::vector<std::string> names_;
    std::vector<std::optional<std::string>> last_;
    std::mt19937 rng_;
    int pauseMs_ = 0;
    mutable std::mutex mutex_;
    std::atomic<int> rounds_{0}, carried_{0}, conflicts_{0}, looks_{0}, damaged_{0}, lockMisses_{0};
    std::string firstDamage_;
};

} // namespace zorvan::testsupport
