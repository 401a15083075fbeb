// Two machines sharing one diary through a sync tool: each has its own
// folder and copy of the diary, zorvan-cli writes in loops on both (two
// loops a side, so commands meet at the same instant), a window may be open
// on each, writers are killed at random moments, and the sync tool carries
// the diary, its running record and its goals across with cp + mv, leaving
// conflict copies when both sides changed. At the end, once the writers are
// stopped and the sides synced alike: every change a command reported done
// is in both diaries, nothing is in them twice, and the file read whole at
// every look taken during the run.
//
// ZORVAN_TWO_MACHINES_SECONDS sets how long the writers run (a few seconds
// unless told); scripts/two-machines runs it for minutes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/clock.h"
#include "data/conflictcopies.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "support/sync_tool.h"
#include "support/tempdir.h"
#include "support/track_diary.h"
#include "support/writer_ledger.h"
#include "track/running.h"

extern char** environ;

namespace zorvan::testsupport {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scenario {
    const char* name;
    bool windows;
    bool kills;
};

// The case's name where gtest prints its value.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

const char* const kCategories[] = {"Work", "Play", "Sport", "TV"};
const char* const kSides = "AB";

int Seconds() {
    const char* text = std::getenv("ZORVAN_TWO_MACHINES_SECONDS");
    const int seconds = text ? std::atoi(text) : 3;
    return std::clamp(seconds, 1, 12 * 3600);
}

unsigned Seed() {
    const char* text = std::getenv("ZORVAN_TWO_MACHINES_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261216u;
}

// A zone in which the run begins at about 01:00, so that the running
// records of a run of hours never cross midnight.
std::string ZoneStartingAtOne() {
    const long utcMinute = static_cast<long>(std::time(nullptr) / 60 % 1440);
    long offset = ((60 - utcMinute) % 1440 + 1440) % 1440;
    if (offset > 720) offset -= 1440;
    char zone[32];
    // POSIX counts west of Greenwich as positive.
    std::snprintf(zone, sizeof zone, "ZZZ%c%02ld:%02ld", offset > 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return zone;
}

struct Outcome {
    enum class How { Exited, Killed, Crashed, Hung, NotStarted };
    How how = How::NotStarted;
    int status = 0;
    std::string out, err;
};

// The built zorvan-cli as a process of its own, its output kept in scratch;
// killed with SIGKILL after killAfterMs when that is not negative, and in
// any case after a minute (a writer that hangs is a failure, not a wait).
Outcome RunCli(const std::vector<std::string>& args, const std::string& scratch,
               int killAfterMs = -1) {
    const std::string program = std::string(ZORVAN_BIN_DIR) + "/zorvan-cli";
    const std::string outPath = scratch + "/out", errPath = scratch + "/err";
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Outcome outcome;
    if (spawned != 0) {
        outcome.err = "cannot start " + program + ": " + std::strerror(spawned);
        return outcome;
    }
    // The child is not reaped before it is killed, so its id cannot have
    // gone to another process meanwhile.
    if (killAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        ::kill(pid, SIGKILL);
    }
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    int raw = 0;
    bool hung = false;
    while (::waitpid(pid, &raw, WNOHANG) != pid) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    if (hung) {
        outcome.how = Outcome::How::Hung;
    } else if (WIFEXITED(raw)) {
        outcome.how = Outcome::How::Exited;
        outcome.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL && killAfterMs >= 0) {
        outcome.how = Outcome::How::Killed;
    } else {
        outcome.how = Outcome::How::Crashed;
        outcome.status = WIFSIGNALED(raw) ? WTERMSIG(raw) : raw;
    }
    return outcome;
}

std::string CommandText(const std::vector<std::string>& args) {
    std::string text = "zorvan-cli";
    for (const std::string& a : args)
        text += " " + a;
    return text;
}

// What the run counted besides the ledger.
struct Tally {
    std::atomic<int> commands{0}, kills{0}, refused{0}, adds{0}, starts{0}, stops{0}, goals{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    void Fail(const std::string& text) {
        std::lock_guard<std::mutex> guard(mutex);
        failures.push_back(text);
    }
};

struct Machines {
    std::string root;
    std::string folder[2];
    std::string data[2];
    Ledger ledger;
    Tally tally;
    std::atomic<bool> stop{false};
    bool kills = false;
};

// One loop of zorvan-cli commands on one side: records added (each on a
// date and in a slot of its own), records started and stopped, now and then
// a goal set; killed now and then when the scenario kills.
void WriterLoop(Machines& m, int side, int loop, unsigned seed) {
    std::mt19937 rng(seed);
    const int index = side * 2 + loop; // 0..3, the loop's own time slots
    const std::string tag = std::string(1, kSides[side]) + std::to_string(loop);
    const std::string scratch = m.root + "/scratch-" + tag;
    fs::create_directories(scratch);
    const std::string& data = m.data[side];
    int n = 0, adds = 0;
    while (!m.stop) {
        const std::string comment = tag + "-" + std::to_string(n++);
        const std::string category = kCategories[rng() % 4];
        const unsigned pick = rng() % 20;
        std::vector<std::string> args;
        Change change;
        change.comment = comment;
        change.category = category;
        if (pick < 10) {
            // Fifty slots of seven minutes a date for each of the four
            // loops, so that the loops share dates and no two adds are one
            // record.
            const int i = adds++;
            change.kind = Change::Kind::Added;
            change.date = DateToSerial(2031, 1, 1) + i / 50;
            change.start = ((i % 50) * 4 + index) * 7;
            change.end = change.start + 1 + i % 6;
            args = {"add",
                    "--data",
                    data,
                    "--date",
                    IsoDate(change.date),
                    ClockText(change.start),
                    ClockText(change.end),
                    category,
                    comment};
        } else if (pick < 15) {
            change.kind = Change::Kind::Started;
            // A minute back, so that a stop in the same minute books a record:
            // one of 0 minutes is never written. Starts only go back as the
            // clock goes on, so none stops a record before its start.
            const std::string at = ClockText(LocalMomentOf(std::time(nullptr) - 60).minute);
            args = {"start", "--data", data, "--at", at, category, comment};
        } else if (pick < 19) {
            args = {"stop", "--data", data};
        } else {
            args = {"goals",
                    "--data",
                    data,
                    "set",
                    category,
                    "at-least",
                    std::to_string(1 + rng() % 9) + ":00"};
        }
        const int killAfter = m.kills && rng() % 5 == 0 ? static_cast<int>(rng() % 40) : -1;
        const Outcome o = RunCli(args, scratch, killAfter);
        ++m.tally.commands;
        const std::string command = CommandText(args);
        switch (o.how) {
        case Outcome::How::Killed:
            ++m.tally.kills;
            m.ledger.Unsure(comment);
            continue;
        case Outcome::How::Exited:
            break;
        default:
            m.ledger.Unsure(comment);
            m.tally.Fail(command + ": " +
                         (o.how == Outcome::How::Hung
                              ? "hung"
                              : "died of signal " + std::to_string(o.status)) +
                         "\n" + o.err);
            continue;
        }
        if (o.status == 3 && args[0] == "stop") {
            ++m.tally.refused; // nothing was running
            continue;
        }
        if (o.status != 0) {
            m.ledger.Unsure(comment);
            m.tally.Fail(command + ": exit " + std::to_string(o.status) + "\n" + o.err);
            continue;
        }
        if (args[0] == "add") {
            const std::string expected = "added: " + IsoDate(change.date) + " " +
                                         ClockText(change.start) + " .. " + ClockText(change.end) +
                                         " " + category;
            change.line = command + " -> " + LineOf(o.out, "added: ");
            if (LineOf(o.out, "added: ") != expected)
                m.tally.Fail(command + ": exit 0 without \"" + expected + "\":\n" + o.out);
            m.ledger.Done(change);
            ++m.tally.adds;
        } else if (args[0] == "start" || args[0] == "stop") {
            Change stopped;
            const std::string stoppedLine = LineOf(o.out, "stopped: ");
            const std::string nothingLine = LineOf(o.out, "nothing to stop: ");
            std::string vanished;
            int32_t vanishedStart = 0;
            if (!nothingLine.empty()) {
                // A record of 0 minutes is never written.
                if (ReadNothingStopped(nothingLine, vanished, vanishedStart))
                    m.ledger.Vanished(vanished, vanishedStart);
                else
                    m.tally.Fail(command + ": a stop line that does not read: " + nothingLine);
            } else if (!stoppedLine.empty()) {
                if (ReadStopped(stoppedLine, stopped)) {
                    stopped.line = command + " -> " + stoppedLine;
                    m.ledger.Done(stopped);
                    ++m.tally.stops;
                } else {
                    m.tally.Fail(command + ": a stop line that does not read: " + stoppedLine);
                }
            } else if (args[0] == "stop") {
                m.tally.Fail(command + ": exit 0 without \"stopped: \":\n" + o.out);
            }
            if (args[0] == "start") {
                const std::string line = LineOf(o.out, "started: ");
                change.start = StartedAt(line);
                change.line = command + " -> " + line;
                if (line != "started: " + category + " at " + ClockText(change.start))
                    m.tally.Fail(command + ": exit 0 without its \"started: \" line:\n" + o.out);
                m.ledger.Done(change);
                ++m.tally.starts;
            }
        } else {
            ++m.tally.goals;
        }
    }
}

// The initial diary of both machines: four categories and one day.
std::string FirstDiary() {
    SmallDiary diary({{"Work", 50}, {"Play", -20}, {"Sport", 80}, {"TV", -50}},
                     {{DateToSerial(2029, 12, 31), false, {"09:00-10:00 Work"}}});
    diary.days.At<TTimeArray>(0)->Name = "first";
    diary.days.At<TTimeArray>(0)->At<TRecord>(0)->Comment = "from the start";
    return SaveTablesToBytes(diary);
}

// A window on one machine's diary, with its dialogs, as the program opens it.
struct Window {
    std::unique_ptr<TForm1> form;
    TfrmDay* dayDialog = nullptr;

    explicit Window(const std::string& data) {
        form = std::make_unique<TForm1>(data);
        dayDialog = new TfrmDay(form.get());
        form->SetDialogs(dayDialog, new TfrmEditDay(form.get()));
        form->show();
    }

    bool Shows(const std::string& comment) const {
        for (int i = 0; i < form->DayList->rowCount(); ++i)
            if (form->DayList->Text(i, 1).toStdString() == comment) return true;
        return false;
    }

    // A new day through the day dialog, as the user makes one; the dialog is
    // filled in once it is up (a question of the watcher may come first).
    void NewDay(double date, const std::string& comment) {
        auto fill = std::make_shared<std::function<void(int)>>();
        *fill = [this, date, comment, fill](int tries) {
            if (QApplication::activeModalWidget() != dayDialog) {
                if (tries < 500)
                    QTimer::singleShot(10, dayDialog, [fill, tries] {
                        if (*fill) (*fill)(tries + 1);
                    });
                return;
            }
            dayDialog->Day->setText(QString::fromStdString(FormatDate(date)));
            dayDialog->Comment->setText(QString::fromStdString(comment));
            QTest::mouseClick(dayDialog->Ok, Qt::LeftButton);
            if (dayDialog->isVisible()) dayDialog->reject();
        };
        QTimer::singleShot(0, dayDialog, [fill] {
            if (*fill) (*fill)(0);
        });
        QTest::mouseClick(form->NewDay, Qt::LeftButton);
        *fill = nullptr; // breaks the cycle
    }
};

// Stops the writers and the sync thread however the test ends, so that no
// process or thread is left behind.
struct Threads {
    Machines& m;
    std::atomic<bool>& syncStop;
    std::vector<std::thread> writers;
    std::thread sync;
    void Join() {
        m.stop = true;
        for (std::thread& t : writers)
            if (t.joinable()) t.join();
        syncStop = true;
        if (sync.joinable()) sync.join();
    }
    ~Threads() { Join(); }
};

std::vector<std::string> FilesLike(const std::string& folder, const std::string& part,
                                   const std::string& ending) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

class TwoMachines : public ::testing::TestWithParam<Scenario> {};

TEST_P(TwoMachines, EveryReportedChangeIsInBothDiariesOnceAndTheFileReadsWhole) {
    const Scenario& scenario = GetParam();
    const int seconds = Seconds();
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir temp;
    ASSERT_TRUE(temp.Valid());
    InZone zone(ZoneStartingAtOne().c_str());
    TfrmPrg::LoadWaitMs = 0;

    Machines m;
    m.root = temp.Path();
    m.kills = scenario.kills;
    const std::string first = FirstDiary();
    const std::string goals = "zorvan-goals 1\ngoal=at-least 180 Sport\n";
    for (int side = 0; side < 2; ++side) {
        m.folder[side] = m.root + "/" + kSides[side];
        ASSERT_TRUE(fs::create_directory(m.folder[side]));
        m.data[side] = m.folder[side] + "/base.dat";
        WriteFile(m.data[side], first);
        WriteFile(m.folder[side] + "/base.goals", goals);
    }
    const std::string away = m.root + "/merged";
    ASSERT_TRUE(fs::create_directory(away));
    m.ledger.Unsure("from the start");

    SyncTool sync({m.folder[0], m.folder[1]}, {"base.dat", "base.running", "base.goals"}, seed);
    // Every question is answered with its default: Yes to a merge. While a
    // conflict copy is asked about, the sync tool runs, as it would while
    // the user reads the question: it may bring the other machine's diary.
    platform::StandIn user;
    int syncsWhileAsked = 0;
    user.WhileShown = [&](const platform::Message& message) {
        if (message.text.startsWith("Merge \"")) syncsWhileAsked += sync.Round();
    };
    std::vector<std::unique_ptr<Window>> windows;
    if (scenario.windows) sync.PauseInConflicts(150);
    if (scenario.windows)
        for (int side = 0; side < 2; ++side)
            windows.push_back(std::make_unique<Window>(m.data[side]));

    std::atomic<bool> syncStop{false};
    Threads threads{m, syncStop, {}, {}};
    threads.sync = std::thread([&] {
        std::mt19937 rng(seed + 7);
        while (!syncStop) {
            sync.Round();
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
        }
    });
    for (int side = 0; side < 2; ++side)
        for (int loop = 0; loop < 2; ++loop)
            threads.writers.emplace_back(WriterLoop, std::ref(m), side, loop,
                                         seed + 100 * side + loop);

    // The windows' own changes, while the writers run: a day each, on a
    // date of its own.
    std::mt19937 rng(seed + 3);
    int windowDays = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        QTest::qWait(100 + static_cast<int>(rng() % 400));
        if (windows.empty()) continue;
        const int side = static_cast<int>(rng() % 2);
        Change day;
        day.kind = Change::Kind::WindowDay;
        day.date = DateToSerial(2027, 1, 1) + windowDays;
        day.comment = "W" + std::string(1, kSides[side]) + "-" + std::to_string(windowDays++);
        day.line = "the window on " + std::string(1, kSides[side]) + ": new day " +
                   IsoDate(day.date) + " \"" + day.comment + "\"";
        windows[side]->NewDay(day.date, day.comment);
        if (windows[side]->Shows(day.comment))
            m.ledger.Done(day);
        else
            m.ledger.Unsure(day.comment);
    }
    m.stop = true;
    for (std::thread& t : threads.writers)
        t.join();
    // The windows save what they hold as they close.
    for (auto& window : windows)
        EXPECT_TRUE(window->form->close());
    windows.clear();
    threads.Join();

    // The last syncs: conflict copies left are merged as a user would with
    // zorvan-cli and put away, a record still running is stopped, until both
    // machines hold the same.
    const std::string scratch = m.root + "/scratch-end";
    fs::create_directories(scratch);
    bool alike = false;
    int endMerges = 0;
    for (int round = 0; round < 60 && !alike; ++round) {
        sync.Round();
        bool acted = false;
        for (int side = 0; side < 2; ++side) {
            for (const std::string& copy : FindConflictCopies(m.data[side])) {
                const std::vector<std::string> args = {"merge", "--data", m.data[side], copy};
                const Outcome o = RunCli(args, scratch);
                if (o.how != Outcome::How::Exited || o.status != 0)
                    m.tally.Fail(CommandText(args) + ": " + o.err);
                fs::rename(copy, away + "/" + std::to_string(endMerges++) + "-" +
                                     fs::path(copy).filename().string());
                acted = true;
            }
        }
        if (acted) continue;
        for (int side = 0; side < 2 && !acted; ++side) {
            if (!FileExists(m.folder[side] + "/base.running")) continue;
            const std::vector<std::string> args = {"stop", "--data", m.data[side]};
            const Outcome o = RunCli(args, scratch);
            Change stopped;
            std::string vanished;
            int32_t vanishedStart = 0;
            if (o.how == Outcome::How::Exited && o.status == 0 &&
                ReadStopped(LineOf(o.out, "stopped: "), stopped)) {
                stopped.line = CommandText(args) + " -> " + stopped.line;
                m.ledger.Done(stopped);
            } else if (o.how == Outcome::How::Exited && o.status == 0 &&
                       ReadNothingStopped(LineOf(o.out, "nothing to stop: "), vanished,
                                          vanishedStart)) {
                m.ledger.Vanished(vanished, vanishedStart);
            } else {
                m.tally.Fail(CommandText(args) + " at the end: " + o.out + o.err);
                std::remove((m.folder[side] + "/base.running").c_str());
            }
            acted = true;
        }
        if (!acted) alike = sync.Alike();
    }
    EXPECT_TRUE(alike) << "the two machines were not alike after 60 syncs";

    // The check, on both machines.
    const std::vector<Change> done = m.ledger.DoneChanges();
    const std::set<std::string> unsure = m.ledger.UnsureComments();
    Findings found[2];
    for (int side = 0; side < 2; ++side) {
        Diary diary;
        const LoadResult read = LoadTables(m.data[side], diary);
        EXPECT_EQ(read.Status, LoadStatus::Complete) << m.data[side] << ": " << read.Message;
        found[side] = Check(diary, done, unsure, std::string(1, kSides[side]));
    }

    // Where the lost ones went: into a conflict copy a window put away (its
    // records then in no diary), or into a conflict copy of the running
    // record (two machines started a record each before they synced).
    int inMovedCopies = 0;
    // What each copy a window put into backups/ holds.
    std::vector<std::pair<CommentRecords, DayNameDates>> movedCopies;
    std::vector<RunningRecord> runningCopies;
    for (int side = 0; side < 2; ++side) {
        for (const std::string& copy :
             FilesLike(m.folder[side] + "/backups", ".sync-conflict-", ".dat")) {
            Diary diary;
            LoadTables(copy, diary);
            movedCopies.emplace_back(RecordsByComment(diary), DayNames(diary));
        }
        for (const std::string& copy : FilesLike(m.folder[side], ".sync-conflict-", ".running")) {
            std::string error;
            if (auto record = ParseRunning(ReadFile(copy), &error))
                runningCopies.push_back(*record);
        }
    }
    Findings& a = found[0];
    int lostToRunningConflicts = 0;
    std::vector<std::string> lostLines;
    for (const Change& change : a.lostChanges) {
        bool inRunning = false;
        for (const RunningRecord& r : runningCopies)
            inRunning =
                inRunning || (change.kind == Change::Kind::Started && r.comment == change.comment);
        bool inMoved = false;
        for (const auto& [records, days] : movedCopies)
            inMoved = inMoved || Holds(records, days, change);
        inMovedCopies += inMoved;
        lostToRunningConflicts += inRunning;
        lostLines.push_back(std::string(inRunning ? "only in a conflict copy of the running file: "
                                        : inMoved ? "lost, in a copy a window put away: "
                                                  : "lost: ") +
                            change.line);
    }
    // A running record that a conflict copy of the running file holds was
    // taken away by the sync tool, not by a writer: counted apart.
    const int lost = a.lost - lostToRunningConflicts;

    std::cout << "[ two machines ] " << scenario.name << ", " << seconds << " s, seed " << seed
              << ": " << a.reported << " reported changes (" << m.tally.adds << " added, "
              << m.tally.starts << " started, " << m.tally.stops << " stopped, " << windowDays
              << " window days), lost " << lost << ", doubled " << a.doubled << ", looks "
              << sync.Looks() << ", damaged looks " << sync.DamagedLooks() << "\n"
              << "[ two machines ]   " << a.versions << " versions kept side by side, "
              << lostToRunningConflicts
              << " started records only in a conflict copy of the running file, " << inMovedCopies
              << " lost records in a copy a window put away, " << a.strangers
              << " records no writer made; " << m.tally.commands << " commands, " << m.tally.kills
              << " killed, " << m.tally.refused << " stops with nothing running, " << m.tally.goals
              << " goals set, " << sync.Rounds() << " syncs, " << sync.Conflicts() << " conflicts, "
              << endMerges << " copies merged at the end, " << user.Shown.size() << " messages, "
              << syncsWhileAsked << " syncs while a copy was asked about\n";
    int shown = 0;
    for (const std::string& line : lostLines)
        if (shown++ < 30) std::cout << "[ two machines ]   " << line << "\n";
    // Machine B's notes when the two are not alike (else they are A's).
    for (int side = 0; side < (alike ? 1 : 2); ++side)
        for (const std::string& note : found[side].notes)
            if (shown++ < 40) std::cout << "[ two machines ]   " << note << "\n";
    for (size_t i = 0; i < m.tally.failures.size() && i < 10; ++i)
        std::cout << "[ two machines ]   failed: " << m.tally.failures[i] << "\n";
    std::map<std::string, int> messages; // by their first line
    for (const platform::Message& message : user.Shown)
        ++messages[message.text.startsWith("Merge \"")
                       ? std::string("Merge \"<conflict copy>\" into your diary?")
                       : message.text.section('\n', 0, 0).toStdString()];
    for (const auto& [text, count] : messages)
        std::cout << "[ two machines ]   shown " << count << " times: " << text << "\n";

    EXPECT_GT(a.reported, 0) << "no writer reported a change";
    EXPECT_GT(sync.Looks(), 0);
    EXPECT_EQ(lost, 0) << "changes reported done are missing after the last sync";
    EXPECT_EQ(found[1].lost - lostToRunningConflicts, 0) << "on machine B";
    EXPECT_EQ(a.doubled, 0) << "records are in a date twice";
    EXPECT_EQ(found[1].doubled, 0) << "on machine B";
    EXPECT_EQ(a.strangers, 0);
    EXPECT_EQ(sync.DamagedLooks(), 0) << sync.FirstDamage();
    EXPECT_TRUE(m.tally.failures.empty())
        << m.tally.failures.size() << " commands failed, first: " << m.tally.failures.front();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TwoMachines,
                         ::testing::Values(Scenario{"CliOnly", false, false},
                                           Scenario{"CliAndWindows", true, false},
                                           Scenario{"CliWindowsAndKills", true, true}),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zorvan::testsupport
