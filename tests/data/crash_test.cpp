// A save that is killed at any moment must leave a diary that loads whole:
// either the old file or the complete new one, and a whole backup.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/generator.h"
#include "data/background_save.h"
#include "data/backups.h"
#include "data/datafile.h"
#include "data/store.h"

#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A diary of the given number of days with a dozen records each; the seed
// makes each generation's bytes differ.
void Fill(Diary& d, unsigned seed, int dayCount) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 12; ++i) {
        auto* c = d.categories.At<TCategory>(d.categories.Add());
        c->Name = "Category " + std::to_string(i);
        c->Comment = "generation " + std::to_string(seed);
        c->Weight = static_cast<int32_t>(rng() % 201) - 100;
    }
    for (int i = 0; i < dayCount; ++i) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Name = "day " + std::to_string(i) + " of generation " + std::to_string(seed);
        day->Date = 40000 + i;
        day->Closed = i % 3 != 0;
        int32_t start = 0;
        for (int r = 0; r < 12; ++r) {
            auto* rec = day->At<TRecord>(day->Add());
            rec->Name = "Category " + std::to_string(rng() % 12);
            rec->Start = start;
            start += static_cast<int32_t>(rng() % 100);
            rec->Stop = start;
            rec->Comment = "note " + std::to_string(rng());
            rec->Duration = rec->Stop - rec->Start;
            rec->Weight = static_cast<int32_t>(rng() % 201) - 100;
        }
        for (int t = 0; t < 4; ++t) {
            auto* item = day->Totals->At<TCategoryData>(day->Totals->Add());
            item->Name = "Category " + std::to_string(t);
            item->Duration = static_cast<int32_t>(rng() % 500);
        }
        day->Totals->Duration = 600;
        day->Totals->Value = static_cast<float>(rng() % 1000) / 7.0f;
    }
    auto* c = d.compounds.At<TCombined>(d.compounds.Add());
    c->Name = "All";
    c->Members = {"Category 1", "Category 2"};
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

class CrashTest : public ::testing::Test {
  protected:
    testsupport::TempDir temp_;
    void SetUp() override {
        ASSERT_TRUE(temp_.Valid());
        dir_ = temp_.Path();
        data_ = dir_ + "/base.dat";
        backup_ = dir_ + "/base.bak";
    }

    // The files as they were before the save: base.dat of one generation,
    // base.bak of the one before.
    void Reset(const std::string& data, const std::string& backup) {
        for (const std::string& n : Names(dir_))
            fs::remove_all(dir_ + "/" + n);
        WriteFile(data_, data);
        WriteFile(backup_, backup);
    }

    // Starts a process that saves d over base.dat as a run of the program
    // saves first, through the store; returns its id.
    pid_t StartSave(Diary& d) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            DiaryStore store(data_);
            Diary found;
            if (store.Open(found).Status != LoadStatus::Complete) ::_exit(4);
            const SaveOutcome r = store.Save(d);
            ::_exit(r.Ok && r.Warnings.empty() ? 0 : 3);
        }
        return pid;
    }

    // The day's copy in backups/, when the save got that far.
    std::string DailyCopy() const {
        const std::string folder = dir_ + "/backups";
        if (!fs::is_directory(folder)) return std::string();
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") == std::string::npos) return ReadFile(entry.path().string());
        }
        return std::string();
    }

    std::string dir_, data_, backup_;
};

TEST_F(CrashTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewDiaryAndAWholeBackup) {
    Diary gen0, gen1, gen2;
    Fill(gen0, 1, 6000);
    Fill(gen1, 2, 6100);
    Fill(gen2, 3, 6200);
    const std::string b0 = SaveTablesToBytes(gen0);
    const std::string b1 = SaveTablesToBytes(gen1);
    const std::string b2 = SaveTablesToBytes(gen2);
    ASSERT_GT(b2.size(), 3u << 20) << "the diary must be large enough for kills to land inside";

    // How long a whole save takes here, so that the kills spread over it.
    Reset(b1, b0);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = StartSave(gen2);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - begin)
                           .count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(ReadFile(data_), b2);
    ASSERT_EQ(ReadFile(backup_), b1);

    unsigned seed = 20240611;
    if (const char* s = std::getenv("ZORVAN_CRASH_SEED"))
        seed = static_cast<unsigned>(std::atol(s));
    std::mt19937 rng(seed);
    // Kills are drawn over the length of a save; when one comes too late the
    // span shrinks, as a busy machine makes the first measurement long.
    long span = whole;

    const int wantedKills = 55;
    int kills = 0, survived = 0, finished = 0;
    int oldWithOldBackup = 0, oldWithNewBackup = 0, newDiary = 0, leftovers = 0;
    for (int round = 0; kills < wantedKills && round < 4 * wantedKills; ++round) {
        Reset(b1, b0);
        const long delay = std::uniform_int_distribution<long>(0, span)(rng);
        pid = StartSave(gen2);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ++finished; // the save was done before the kill came
            span = std::max(span * 4 / 5, 1000L);
            continue;
        }
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills) + " after " + std::to_string(delay) +
                     " us, seed " + std::to_string(seed));

        bool ok = true;
        // Nothing but the two files, the day's copy and at most one temporary
        // of each: the new diary's, and the backup's new name, which is put
        // in place right before the new diary is.
        int temporaries = 0, diaryTemporaries = 0;
        std::vector<std::string> found = Names(dir_);
        if (fs::is_directory(dir_ + "/backups"))
            for (const std::string& n : Names(dir_ + "/backups"))
                found.push_back("backups/" + n);
        for (const std::string& n : found) {
            // A killed writer leaves its lock file; the system let go of the
            // lock itself, and the next writer takes it over.
            if (n == "base.dat" || n == "base.bak" || n == "backups" || n == "base.lock") continue;
            const bool daily = n.rfind("backups/base-", 0) == 0;
            const bool temporary = n.rfind("base.dat.tmp-", 0) == 0 ||
                                   n.rfind("base.bak.tmp-", 0) == 0 ||
                                   (daily && n.find(".dat.tmp-") != std::string::npos);
            EXPECT_TRUE(temporary || daily) << n;
            ok = ok && (temporary || daily);
            if (temporary) ++temporaries;
            if (temporary && n.rfind("base.bak.tmp-", 0) != 0) ++diaryTemporaries;
        }
        EXPECT_LE(diaryTemporaries, 1) << ::testing::PrintToString(found);
        EXPECT_LE(temporaries - diaryTemporaries, 1);
        ok = ok && diaryTemporaries <= 1 && temporaries - diaryTemporaries <= 1;
        leftovers += temporaries;

        const std::string data = ReadFile(data_), backup = ReadFile(backup_);
        const bool isOld = data == b1, isNew = data == b2;
        EXPECT_TRUE(isOld || isNew) << "base.dat holds " << data.size() << " bytes";
        // The backup is whole: the generation before, or the one the save replaces.
        EXPECT_TRUE(backup == b0 || backup == b1) << "base.bak holds " << backup.size() << " bytes";
        // The new diary is never in place before its backup and the day's
        // copy are; a day's copy, once there, is whole.
        const std::string daily = DailyCopy();
        if (isNew) {
            EXPECT_EQ(backup, b1);
            EXPECT_EQ(daily, b1);
        }
        EXPECT_TRUE(daily.empty() || daily == b1) << "the day's copy holds " << daily.size();
        ok = ok && (isOld || isNew) && (backup == b0 || backup == b1) &&
             (!isNew || (backup == b1 && daily == b1)) && (daily.empty() || daily == b1);
        if (isNew)
            ++newDiary;
        else if (backup == b0)
            ++oldWithOldBackup;
        else
            ++oldWithNewBackup;

        // It loads completely, every byte of it (the bytes are those of the
        // old or the new tables, checked above).
        Diary loaded;
        LoadResult r = LoadTables(data_, loaded);
        EXPECT_EQ(r.Status, LoadStatus::Complete) << r.Message;
        EXPECT_EQ(r.BytesRead, data.size());
        EXPECT_EQ(loaded.days.Count(), isNew ? gen2.days.Count() : gen1.days.Count());
        ok = ok && r.Status == LoadStatus::Complete && r.BytesRead == data.size();

        // The next start clears what the killed save left.
        EXPECT_EQ(RemoveStaleTemporaries(data_), temporaries);
        std::vector<std::string> names = Names(dir_);
        std::sort(names.begin(), names.end());
        names.erase(std::remove(names.begin(), names.end(), "backups"), names.end());
        names.erase(std::remove(names.begin(), names.end(), "base.lock"), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"base.bak", "base.dat"}));
        if (ok) ++survived;
    }
    std::cout << "[ crash    ] a save of " << b2.size() << " bytes takes " << whole << " us; seed "
              << seed << "\n"
              << "[ crash    ] survived " << survived << " of " << kills << " kills"
              << " (old diary and old backup: " << oldWithOldBackup
              << ", old diary and new backup: " << oldWithNewBackup << ", new diary: " << newDiary
              << "; temporaries left: " << leftovers << "; saves done before the kill: " << finished
              << ")\n";
    EXPECT_GE(kills, 50);
    EXPECT_EQ(survived, kills);
}

TEST_F(CrashTest, AFullDiskFailsTheSaveAndLeavesTheDiaryAsItWas) {
    Diary small, large;
    Fill(small, 7, 50);
    Fill(large, 8, 3000);
    const std::string before = SaveTablesToBytes(small);
    ASSERT_LT(before.size(), 1u << 20);
    ASSERT_GT(SaveTablesToBytes(large).size(), 1u << 20);
    Reset(before, "older backup");

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A disk that takes no file beyond 1 MiB; the write fails instead of
        // the signal ending the process.
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        DiaryStore store(data_);
        Diary found;
        if (store.Open(found).Status != LoadStatus::Complete) ::_exit(5);
        const SaveOutcome r = store.Save(large);
        const std::string message = r.Message;
        if (::write(pipeFds[1], message.data(), message.size()) < 0) ::_exit(4);
        ::_exit(r.Ok ? 1 : !r.Warnings.empty() ? 2 : 0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save said it worked; 2: a copy failed";
    EXPECT_NE(message.find("Saving " + data_ + " failed"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(data_), before);
    EXPECT_EQ(ReadFile(backup_), before);
    EXPECT_EQ(DailyCopy(), before);
    std::vector<std::string> names = Names(dir_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"backups", "base.bak", "base.dat"}));
}

// The program while the user works: it opens the diary, then commits one
// change after another (a new day each), every one saved from a thread of its
// own as the window does. Killed at any moment, the diary on disk loads whole,
// holds everything it held when the run began, and base.bak is whole.
TEST_F(CrashTest, KillsDuringTheSavesWhileWorkingLoseNothingEarlier) {
    Diary thirtyYears;
    GenerateDiary({}, thirtyYears.categories, thirtyYears.days, thirtyYears.compounds);
    const std::string found = SaveTablesToBytes(thirtyYears);
    const std::string before = "the backup of the run before";
    const int32_t foundDays = thirtyYears.days.Count();

    unsigned seed = 20261215;
    if (const char* s = std::getenv("ZORVAN_CRASH_SEED"))
        seed = static_cast<unsigned>(std::atol(s));
    std::mt19937 rng(seed);
    const int wantedKills = 12;
    int kills = 0, survived = 0, mostDaysAdded = 0;
    for (int round = 0; kills < wantedKills && round < 3 * wantedKills; ++round) {
        Reset(found, before);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            DiaryStore store(data_);
            Diary d;
            if (store.Open(d).Status != LoadStatus::Complete) ::_exit(3);
            BackgroundSave saver(store, nullptr);
            if (::write(ready[1], "r", 1) != 1) ::_exit(4);
            for (int change = 0;; ++change) {
                auto* day = d.days.At<TTimeArray>(d.days.Add());
                day->Date = 60000 + change;
                day->Name = "change " + std::to_string(change);
                saver.Submit(DiaryStore::Snapshot(d));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        ::close(ready[1]);
        char c = 0;
        const bool opened = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        const long delay = std::uniform_int_distribution<long>(0, 800000)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(opened) << "the working process ended with " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(kills) + " after " + std::to_string(delay) +
                     " us, seed " + std::to_string(seed));

        Diary loaded;
        const LoadResult r = LoadTables(data_, loaded);
        EXPECT_EQ(r.Status, LoadStatus::Complete) << r.Message;
        bool ok = r.Status == LoadStatus::Complete && loaded.days.Count() >= foundDays;
        EXPECT_GE(loaded.days.Count(), foundDays);
        // Nothing the run found is lost: the days it began with come first,
        // byte for byte as they were.
        if (ok) {
            mostDaysAdded = std::max<int>(mostDaysAdded, loaded.days.Count() - foundDays);
            for (int32_t i = loaded.days.Count() - 1; i >= foundDays; --i)
                loaded.days.Delete(i);
            ok = SaveTablesToBytes(loaded) == found;
            EXPECT_TRUE(ok) << "the days found at the start changed";
        }
        const std::string backup = ReadFile(backup_);
        EXPECT_TRUE(backup == before || backup == found) << "base.bak holds " << backup.size();
        ok = ok && (backup == before || backup == found);
        RemoveStaleTemporaries(data_);
        if (ok) ++survived;
    }
    std::cout << "[ crash    ] saves while working on the 30-year diary (" << found.size()
              << " bytes): survived " << survived << " of " << kills << " kills (up to "
              << mostDaysAdded << " changes on disk); seed " << seed << "\n";
    EXPECT_EQ(kills, wantedKills);
    EXPECT_EQ(survived, kills);
}

} // namespace
} // namespace zorvan
