// The main window beside other writers of its diary: zorvan-cli run while
// it is open, a sync tool replacing the file or leaving conflict copies, and
// diaries it must never write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/datafile.h"
#include "data/lock.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "mainwindow/outside.h"
#include "mainwindow/progr.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

using platform::Answer;
using zorvan::TForm1;

namespace {

std::string ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::string("<missing>");
    return f.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

struct DayPlan {
    int year, month, day;
    const char* comment;
};

std::string DiaryBytes(const std::vector<DayPlan>& days) {
    zorvan::Diary diary;
    auto* work = diary.categories.At<zorvan::TCategory>(diary.categories.Add());
    work->Name = "Work";
    work->Weight = 50;
    for (const DayPlan& plan : days) {
        auto* day = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
        day->Date = zorvan::DateToSerial(plan.year, plan.month, plan.day);
        day->Name = plan.comment;
        auto* record = day->At<zorvan::TRecord>(day->Add());
        record->Name = "Work";
        record->Start = 540;
        record->Stop = 600;
    }
    return zorvan::SaveTablesToBytes(diary);
}

// Every record of a diary as "YYYY-MM-DD CATEGORY START-STOP COMMENT".
std::set<std::string> Records(const std::string& bytes) {
    zorvan::Diary diary;
    zorvan::LoadTablesFromBytes(bytes.data(), bytes.size(), diary);
    std::set<std::string> records;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<zorvan::TTimeArray>(i);
        for (int32_t j = 0; j < day->Count(); ++j) {
            const auto* r = day->At<zorvan::TRecord>(j);
            records.insert(zorvan::IsoDate(day->Date) + " " + r->Name + " " +
                           std::to_string(r->Start) + "-" + std::to_string(r->Stop) + " " +
                           r->Comment);
        }
    }
    return records;
}

bool HoldsAll(const std::set<std::string>& all, const std::set<std::string>& part) {
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

ino_t Inode(const QString& path) {
    struct stat st {};
    ::lstat(path.toLocal8Bit().constData(), &st);
    return st.st_ino;
}

class OutsideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zorvan::TfrmPrg::LoadWaitMs = 0;
        data_ = dir_.path() + "/base.dat";
        user_.Otherwise = Answer::No;
    }
    void TearDown() override { window_.reset(); }

    TForm1& Open() {
        window_ = std::make_unique<TForm1>(data_.toStdString());
        dayDialog_ = new zorvan::TfrmDay(window_.get());
        dayDialog_->Today = [] { return QDate(2026, 12, 16); };
        recordDialog_ = new zorvan::TfrmEditDay(window_.get());
        window_->SetDialogs(dayDialog_, recordDialog_);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    // A new day through the day dialog, as the user makes one.
    void NewDay(const QString& date, const QString& comment) {
        QTimer::singleShot(0, dayDialog_, [this, date, comment] {
            if (QApplication::activeModalWidget() != dayDialog_) return;
            dayDialog_->Day->setText(date);
            dayDialog_->Comment->setText(comment);
            QTest::mouseClick(dayDialog_->Ok, Qt::LeftButton);
        });
        QTest::mouseClick(window_->NewDay, Qt::LeftButton);
    }

    // The comments of the days the window shows, in its order.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (int i = 0; i < window_->DayList->rowCount(); ++i)
            names.push_back(window_->DayList->Text(i, 1).toStdString());
        return names;
    }
    bool Shows(const std::vector<std::string>& names, int timeoutMs = 2000) {
        return QTest::qWaitFor([&] { return Shown() == names; }, timeoutMs);
    }

    std::vector<std::string> OnDisk() {
        zorvan::Diary diary;
        const std::string bytes = ReadBytes(data_);
        zorvan::LoadTablesFromBytes(bytes.data(), bytes.size(), diary);
        std::vector<std::string> names;
        for (int32_t i = 0; i < diary.days.Count(); ++i)
            names.push_back(diary.days.At<zorvan::TTimeArray>(i)->Name);
        return names;
    }

    // A sync tool: the new contents go to a file of their own that is then
    // renamed over the diary, without the diary's lock.
    void ReplaceByRename(const std::string& bytes) {
        const QString temporary = dir_.path() + "/.syncthing.base.dat.tmp";
        WriteBytes(temporary, bytes);
        ASSERT_EQ(std::rename(temporary.toLocal8Bit().constData(), data_.toLocal8Bit().constData()),
                  0);
    }

    // zorvan-cli itself, with its exit status; its output for the failure.
    int Cli(const QStringList& args, const QByteArray& input = QByteArray()) {
        QProcess cli;
        cli.setProgram(QString(ZORVAN_BIN_DIR) + "/zorvan-cli");
        cli.setArguments(args);
        cli.start();
        if (!input.isEmpty()) cli.write(input);
        cli.closeWriteChannel();
        EXPECT_TRUE(cli.waitForFinished(20000));
        cliOutput_ = (cli.readAllStandardOutput() + cli.readAllStandardError()).toStdString();
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }

    QTemporaryDir dir_;
    QString data_;
    std::unique_ptr<TForm1> window_;
    zorvan::TfrmDay* dayDialog_ = nullptr;
    zorvan::TfrmEditDay* recordDialog_ = nullptr;
    platform::StandIn user_;
    std::string cliOutput_;
};

TEST_F(OutsideTest, ADiaryThatCouldNotBeReadIsOpenReadOnlyAndNeverWritten) {
    const std::pair<const char*, std::function<bool(const QString&)>> places[] = {
        {"folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"FIFO",
         [](const QString& path) { return ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0; }},
    };
    for (const auto& [kind, make] : places) {
        SCOPED_TRACE(kind);
        const QString folder = dir_.path() + "/" + kind;
        ASSERT_TRUE(QDir().mkdir(folder));
        data_ = folder + "/base.dat";
        ASSERT_TRUE(make(data_));
        const ino_t inode = Inode(data_);
        user_.Shown.clear();
        TForm1& w = Open();
        ASSERT_EQ(user_.Shown.size(), 1u);
        EXPECT_TRUE(w.windowTitle().endsWith("(read-only)")) << w.windowTitle().toStdString();

        // Every change is refused with a message, before any dialog opens.
        user_.Shown.clear();
        QTest::mouseClick(w.NewDay, Qt::LeftButton);
        ASSERT_EQ(user_.Shown.size(), 1u);
        EXPECT_TRUE(user_.Shown[0].text.startsWith("The diary is open read-only: it could not be "
                                                   "read"))
            << user_.Shown[0].text.toStdString();
        EXPECT_EQ(w.Document->Days().Count(), 0);

        // Neither the close nor the end of the session writes anything.
        user_.Shown.clear();
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(user_.Shown.empty());
        window_.reset();
        EXPECT_EQ(Inode(data_), inode);
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                  QStringList{"base.dat"});
    }
}

// A whole diary that its owner may not write: shown, never changed, and the
// user is told why at the start.
TEST_F(OutsideTest, ADiaryTheUserMayNotWriteIsOpenReadOnlyAndNeverWritten) {
    for (const mode_t mode : {0444, 0400}) {
        SCOPED_TRACE(mode);
        const QString folder = dir_.path() + "/" + QString::number(mode, 8);
        ASSERT_TRUE(QDir().mkdir(folder));
        data_ = folder + "/base.dat";
        WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
        ASSERT_EQ(::chmod(data_.toLocal8Bit().constData(), mode), 0);
        const std::string bytes = ReadBytes(data_);
        user_.Shown.clear();
        TForm1& w = Open();
        const QString why =
            QString("you may not write it (its permissions are 0%1)").arg(QString::number(mode, 8));
        ASSERT_EQ(user_.Shown.size(), 1u);
        EXPECT_TRUE(user_.Shown[0].text.contains("is opened read-only: " + why))
            << user_.Shown[0].text.toStdString();
        EXPECT_TRUE(w.windowTitle().endsWith("(read-only)")) << w.windowTitle().toStdString();
        EXPECT_EQ(Shown(), std::vector<std::string>{"a"});

        user_.Shown.clear();
        QTest::mouseClick(w.NewDay, Qt::LeftButton);
        ASSERT_EQ(user_.Shown.size(), 1u);
        EXPECT_TRUE(user_.Shown[0].text.startsWith("The diary is open read-only: " + why))
            << user_.Shown[0].text.toStdString();

        EXPECT_TRUE(w.close());
        window_.reset();
        EXPECT_EQ(ReadBytes(data_), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(data_.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                  QStringList{"base.dat"});
    }
}

TEST_F(OutsideTest, OpeningAndClosingWithoutAChangeLeavesTheDiaryAndItsCopiesAsTheyWere) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    const std::string bytes = ReadBytes(data_);
    const ino_t inode = Inode(data_);
    for (int run = 0; run < 2; ++run) {
        TForm1& w = Open();
        EXPECT_TRUE(w.close());
        window_.reset();
    }
    EXPECT_EQ(Inode(data_), inode);
    EXPECT_EQ(ReadBytes(data_), bytes);
    EXPECT_FALSE(QFile::exists(dir_.path() + "/base.bak"));
    EXPECT_FALSE(QFile::exists(dir_.path() + "/backups"));
}

TEST_F(OutsideTest, ZorvanCliWritesWhileTheWindowIsOpenAndTheWindowShowsIt) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    TForm1& w = Open();
    const QString csv = dir_.path() + "/records.csv";
    WriteBytes(csv, "date,start,end,category,comment\n2026-12-15,09:00,10:00,Work,imported\n");
    ASSERT_EQ(Cli({"import", "--data", data_, "--from", "csv", csv}), 0) << cliOutput_;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.DayList->rowCount() == 2; }, 2000));
    EXPECT_FALSE(w.Document->Days().At<zorvan::TTimeArray>(1)->Closed);
    EXPECT_TRUE(w.windowTitle().contains("(updated from outside at "))
        << w.windowTitle().toStdString();

    ASSERT_EQ(Cli({"calculate", "--data", data_, "--before", "16.12.26"}), 0) << cliOutput_;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.Document->Days().Count() == 2 && w.Document->Days().At<zorvan::TTimeArray>(0)->Closed &&
                   w.Document->Days().At<zorvan::TTimeArray>(1)->Closed;
        },
        2000));
    // The window writes nothing of its own over it when it closes.
    const std::string calculated = ReadBytes(data_);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadBytes(data_), calculated);
}

TEST_F(OutsideTest, AReplacedDiaryIsReloadedKeepingTheSelectedDayAndForgettingUndo) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
    TForm1& w = Open();
    NewDay("16.12.26", "c");
    ASSERT_TRUE(QTest::qWaitFor([&] { return OnDisk().size() == 3; }, 3000));
    ASSERT_TRUE(w.Undo->isEnabled());
    w.DayList->SelectOnly(1);

    // Another machine's copy: a day before the selected one, and "c" gone.
    ReplaceByRename(DiaryBytes({{2026, 12, 13, "z"}, {2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
    ASSERT_TRUE(Shows({"z", "a", "b"}));
    EXPECT_EQ(w.DayList->SelectedRow(), 2); // "b", by its date
    EXPECT_EQ(w.CurrentDay, w.Document->Days().At<zorvan::TTimeArray>(2));
    EXPECT_FALSE(w.Undo->isEnabled());
    EXPECT_TRUE(w.windowTitle().contains("(updated from outside at "))
        << w.windowTitle().toStdString();
    EXPECT_TRUE(user_.Shown.empty());
}

TEST_F(OutsideTest, TheWindowsOwnSavesLeaveWhatItShowsAsItWas) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
    TForm1& w = Open();
    w.DayList->SelectOnly(0);
    w.List->SelectOnly(0);
    const double date = w.Document->Days().At<zorvan::TTimeArray>(1)->Date;
    w.Document->Editor().SetDay(1, date, "renamed"); // a change the window saves itself
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return OnDisk() == std::vector<std::string>{"a", "renamed"};
        },
        3000));
    // Once the watcher has looked at the file the save left.
    const int looks = w.Outside->Looks();
    w.Outside->Poke();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Outside->Looks() > looks; }, 3000));
    EXPECT_EQ(w.DayList->SelectedRow(), 0);
    EXPECT_EQ(w.List->SelectedRow(), 0);
    EXPECT_TRUE(w.Undo->isEnabled());
    EXPECT_FALSE(w.windowTitle().contains("updated from outside"));
}

TEST_F(OutsideTest, UnsavedChangesAreMergedWithADiaryReplacedBesideThem) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    TForm1& w = Open();
    NewDay("16.12.26", "typed here");
    // Before the window's save comes, the sync tool brings the other day.
    ReplaceByRename(DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "from elsewhere"}}));
    const std::vector<std::string> both = {"a", "from elsewhere", "typed here"};
    EXPECT_TRUE(Shows(both, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnDisk() == both; }, 4000));
    EXPECT_TRUE(user_.Shown.empty());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(OnDisk(), both);
}

// A record changed here and elsewhere, each its own way: the day keeps both
// versions, is open, and the message names it so that the overlap is looked
// at. The day's comment changed on both sides is joined, and is no conflict.
TEST_F(OutsideTest, ARecordChangedHereAndElsewhereKeepsBothVersionsInItsDayAndIsNamed) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    TForm1& w = Open();
    const double date = w.Document->Days().At<zorvan::TTimeArray>(0)->Date;
    zorvan::TRecord record;
    record.Assign(w.Document->Days().At<zorvan::TTimeArray>(0)->Get(0));
    record.Stop = 630;
    w.Document->Editor().SetRecord(0, 0, record);
    w.Document->Editor().SetDay(0, date, "here");
    zorvan::Diary there;
    const std::string base = DiaryBytes({{2026, 12, 14, "there"}});
    zorvan::LoadTablesFromBytes(base.data(), base.size(), there);
    there.days.At<zorvan::TTimeArray>(0)->At<zorvan::TRecord>(0)->Stop = 660;
    ReplaceByRename(zorvan::SaveTablesToBytes(there));
    const std::set<std::string> both = {"2026-12-14 Work 540-630 ", "2026-12-14 Work 540-660 "};
    EXPECT_TRUE(QTest::qWaitFor([&] { return Records(ReadBytes(data_)) == both; }, 4000));
    EXPECT_TRUE(Shows({"here / there"}, 4000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 1; }, 4000));
    const QString told = user_.Shown[0].text;
    EXPECT_TRUE(told.startsWith("The diary was changed here and elsewhere at the same time."))
        << told.toStdString();
    EXPECT_TRUE(told.contains("\nday 2026-12-14\n\nA day named here holds the records of both "
                              "sides and is open again"))
        << told.toStdString();
    EXPECT_FALSE(w.Document->Days().At<zorvan::TTimeArray>(0)->Closed);
}

TEST_F(OutsideTest, ADialogOpenWhenTheDiaryChangesHoldsTheReloadUntilItCloses) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    TForm1& w = Open();
    bool sawOld = false;
    QTimer::singleShot(0, dayDialog_, [&] {
        if (QApplication::activeModalWidget() != dayDialog_) return;
        const int held = w.Outside->HeldBack();
        ReplaceByRename(DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
        // The watcher looked, and left the diary alone while the dialog is open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.Outside->HeldBack() > held; }, 3000));
        sawOld = Shown() == std::vector<std::string>{"a"};
        QTest::mouseClick(dayDialog_->Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(w.NewDay, Qt::LeftButton);
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(Shows({"a", "b"}));
}

TEST_F(OutsideTest, ConflictCopiesOfEverySyncToolAreOfferedMergedAndPutAway) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    const QString syncthing = "base.sync-conflict-20261215-101010-ABCDEF7.dat";
    const QString nextcloud = "base (conflicted copy 2026-12-15 101010).dat";
    const QString dropbox = "base (Quen's conflicted copy 2026-12-15).dat";
    WriteBytes(dir_.path() + "/" + syncthing,
               DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "syncthing"}}));
    WriteBytes(dir_.path() + "/" + nextcloud,
               DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 16, "nextcloud"}}));
    WriteBytes(dir_.path() + "/" + dropbox, DiaryBytes({{2026, 12, 17, "dropbox"}}));
    // In the order of their names: Dropbox's, Nextcloud's, Syncthing's.
    user_.Answers = {Answer::Yes, Answer::No, Answer::Yes};
    Open();
    ASSERT_TRUE(Shows({"a", "syncthing", "dropbox"}, 3000));
    ASSERT_EQ(user_.Shown.size(), 3u);
    EXPECT_EQ(user_.Shown[0].text, "Merge \"" + dropbox + "\" into your diary?");
    EXPECT_EQ(user_.Shown[1].text, "Merge \"" + nextcloud + "\" into your diary?");
    EXPECT_EQ(user_.Shown[2].text, "Merge \"" + syncthing + "\" into your diary?");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return OnDisk() == std::vector<std::string>{"a", "syncthing", "dropbox"};
        },
        3000));
    EXPECT_TRUE(QFile::exists(dir_.path() + "/backups/" + dropbox));
    EXPECT_TRUE(QFile::exists(dir_.path() + "/backups/" + syncthing));
    EXPECT_FALSE(QFile::exists(dir_.path() + "/" + dropbox));
    EXPECT_TRUE(QFile::exists(dir_.path() + "/" + nextcloud)); // No: left, asked next time

    // A change in the folder does not ask again in this run.
    const int looks = window_->Outside->Looks();
    WriteBytes(dir_.path() + "/notes.txt", "x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Outside->Looks() > looks; }, 3000));
    EXPECT_EQ(user_.Shown.size(), 3u);
    window_.reset();
    user_.Answers = {Answer::No};
    Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 4; }, 3000));
    EXPECT_EQ(user_.Shown[3].text, "Merge \"" + nextcloud + "\" into your diary?");
}

// Syncthing's usual conflict: the version here becomes the conflict copy, and
// the other machine's takes the diary's place, as the user is asked about the
// copy. Yes merges the copy into the diary as it is on disk then (with what
// the window changed meanwhile), saves once, and only then puts the copy away.
TEST_F(OutsideTest, AConflictCopyIsMergedIntoTheDiaryAsItIsWhenTheUserAnswers) {
    struct Case {
        const char* what;
        bool replaced;  // the other machine's version replaces the diary
        bool typedHere; // the window changes its tables while asking
        std::vector<std::string> days;
    };
    const Case cases[] = {
        {"replaced while asked", true, false, {"a", "here", "there"}},
        {"replaced and changed here while asked", true, true, {"a", "here", "there", "typed"}},
        {"changed here while asked", false, true, {"a", "here", "typed"}},
    };
    const std::string here = DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "here"}});
    const std::string there = DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 16, "there"}});
    const QString name = "base.sync-conflict-20261216-101010-ABCDEF7.dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_.reset();
        QDir(dir_.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir_.path()));
        WriteBytes(data_, here);
        WriteBytes(dir_.path() + "/" + name, here);
        std::set<std::string> want = Records(here);
        if (c.replaced) want.merge(Records(there));
        if (c.typedHere) want.insert("2026-12-17 Work 600-660 typed");

        user_.Shown.clear();
        user_.Answers = {Answer::Yes};
        bool copyInPlaceWhenAnswered = false;
        user_.WhileShown = [&](const platform::Message& m) {
            if (!m.text.startsWith("Merge ")) return;
            if (c.replaced) ReplaceByRename(there);
            if (c.typedHere) {
                zorvan::DiaryEditor& edit = window_->Document->Editor();
                const int32_t day = edit.AddDay(zorvan::DateToSerial(2026, 12, 17), "typed");
                zorvan::TRecord record;
                record.Name = "Work";
                record.Start = 600;
                record.Stop = 660;
                record.Comment = "typed";
                edit.AddRecord(day, record);
            }
            copyInPlaceWhenAnswered = QFile::exists(dir_.path() + "/" + name);
        };
        Open();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFile::exists(dir_.path() + "/backups/" + name); }, 3000))
            << (user_.Shown.size() > 1 ? user_.Shown[1].text.toStdString() : "");
        user_.WhileShown = nullptr;
        EXPECT_TRUE(copyInPlaceWhenAnswered);
        EXPECT_FALSE(QFile::exists(dir_.path() + "/" + name));
        // Put away only once the diary holds all of it: every record of
        // the copy, of the file it was merged into, and of the window.
        const std::set<std::string> saved = Records(ReadBytes(data_));
        EXPECT_TRUE(HoldsAll(saved, want));
        EXPECT_EQ(OnDisk(), c.days);
        std::vector<std::string> tables;
        for (int32_t i = 0; i < window_->Document->Days().Count(); ++i)
            tables.push_back(window_->Document->Days().At<zorvan::TTimeArray>(i)->Name);
        EXPECT_EQ(tables, c.days);
        // What came from the file is shown (the test's own change went
        // into the tables without the window's lists).
        if (c.replaced) {
            EXPECT_TRUE(Shows(c.days));
        }
        ASSERT_EQ(user_.Shown.size(), 1u) << user_.Shown.back().text.toStdString();
        EXPECT_EQ(user_.Shown[0].text, "Merge \"" + name + "\" into your diary?");
        // Nothing is left unsaved, and the window's close writes nothing new.
        EXPECT_TRUE(window_->close());
        EXPECT_EQ(Records(ReadBytes(data_)), saved);
    }
}

// A merge that could not be saved leaves the copy where it was, and says so.
TEST_F(OutsideTest, AConflictCopyWhoseMergeCannotBeSavedStaysWhereItWas) {
    const std::string here = DiaryBytes({{2026, 12, 14, "a"}});
    const std::string copy = DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "copy"}});
    const QString name = "base.sync-conflict-20261216-101010-ABCDEF7.dat";
    WriteBytes(data_, here);
    WriteBytes(dir_.path() + "/" + name, copy);
    // Another writer holds the diary's write lock while the user answers.
    zorvan::DiaryLock other(zorvan::DiaryLock::Role::Write);
    user_.Answers = {Answer::Yes};
    user_.WhileShown = [&](const platform::Message& m) {
        if (!m.text.startsWith("Merge ")) return;
        ASSERT_TRUE(other.TryLock(data_.toStdString()));
        window_->Document->Store().WriteLockWaitMs = 50;
    };
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 2; }, 3000));
    user_.WhileShown = nullptr;
    const QString told = user_.Shown[1].text;
    EXPECT_TRUE(told.startsWith("\"" + name +
                                "\" was not merged: your diary could not be "
                                "saved: "))
        << told.toStdString();
    EXPECT_TRUE(told.contains("is being written by ")) << told.toStdString();
    EXPECT_TRUE(told.endsWith("The copy is left where it is; you will be asked about it again "
                              "the next time the program starts."))
        << told.toStdString();
    EXPECT_EQ(user_.Shown[1].icon, platform::Icon::Warning);
    EXPECT_EQ(ReadBytes(dir_.path() + "/" + name), copy);
    EXPECT_FALSE(QFile::exists(dir_.path() + "/backups/" + name));
    EXPECT_EQ(ReadBytes(data_), here);
    EXPECT_EQ(Shown(), std::vector<std::string>{"a"});
    other.Unlock();
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(ReadBytes(data_), here);
}

// A copy holding what no writer of ours makes (a record before midnight of
// its day) is not merged: taken in, it would spoil every report after.
TEST_F(OutsideTest, AConflictCopyHoldingWhatNoWriterMakesIsNotMerged) {
    const std::string here = DiaryBytes({{2026, 12, 14, "a"}});
    zorvan::Diary damaged;
    const std::string whole = DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "copy"}});
    zorvan::LoadTablesFromBytes(whole.data(), whole.size(), damaged);
    damaged.days.At<zorvan::TTimeArray>(1)->At<zorvan::TRecord>(0)->Start = -500;
    const std::string copy = zorvan::SaveTablesToBytes(damaged);
    const QString name = "base.sync-conflict-20261216-101010-ABCDEF7.dat";
    WriteBytes(data_, here);
    WriteBytes(dir_.path() + "/" + name, copy);
    user_.Answers = {Answer::Yes};
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 2; }, 3000));
    EXPECT_EQ(user_.Shown[1].text.toStdString(),
              "\"" + name.toStdString() +
                  "\" is damaged: day 2026-12-15, record 1: its start -500 lies outside "
                  "00:00-23:59.\n\nIt was not merged and is left where it is.");
    EXPECT_EQ(ReadBytes(dir_.path() + "/" + name), copy);
    EXPECT_EQ(ReadBytes(data_), here);
    EXPECT_EQ(Shown(), std::vector<std::string>{"a"});
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(ReadBytes(data_), here);
}

// The copies go only into a backups folder that is the user's own, as the
// daily copies do; else the copy stays where it is and the message says why.
TEST_F(OutsideTest, AConflictCopyIsNotMovedThroughABackupsLinkToAFolderAnyoneMayWrite) {
    const QString open = dir_.path() + "/open";
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(open.toLocal8Bit().constData(), 0777), 0);
    ASSERT_EQ(::symlink(open.toLocal8Bit().constData(),
                        (dir_.path() + "/backups").toLocal8Bit().constData()),
              0);
    const std::string copy = DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "copy"}});
    const QString name = "base.sync-conflict-20261216-101010-ABCDEF7.dat";
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    WriteBytes(dir_.path() + "/" + name, copy);
    user_.Answers = {Answer::Yes};
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 2; }, 3000));
    const QString told = user_.Shown[1].text;
    EXPECT_TRUE(told.startsWith("\"" + name +
                                "\" was merged into your diary, but it could not "
                                "be moved into the backups folder, so it is left where it is: "))
        << told.toStdString();
    EXPECT_TRUE(told.contains("is not used, because it is a symbolic link")) << told.toStdString();
    EXPECT_EQ(ReadBytes(dir_.path() + "/" + name), copy);
    EXPECT_EQ(QDir(open).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              QStringList{});
    EXPECT_TRUE(HoldsAll(Records(ReadBytes(data_)), Records(copy)));
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"a", "copy"}));
}

// The close writes the diary while its progress window lets events run; a
// look of the watcher due then (another writer changed the file just before
// the close) must not replace the tables under the bytes being written, or
// the file would hold one diary's day count and another's days.
TEST_F(OutsideTest, AChangeOnDiskAsTheWindowClosesNeverLeavesADamagedDiary) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
    TForm1& w = Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Outside->Looks() > 0; }, 3000));
    ReplaceByRename(
        DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}, {2026, 12, 16, "elsewhere"}}));
    // The watcher has heard of it, and its look is due when the close comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Outside->NextLookInMs() >= 0; }, 3000));
    while (w.Outside->NextLookInMs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(user_.Shown.empty()) << user_.Shown[0].text.toStdString();

    zorvan::Diary diary;
    const std::string bytes = ReadBytes(data_);
    const zorvan::LoadResult read = zorvan::LoadTablesFromBytes(bytes.data(), bytes.size(), diary);
    EXPECT_EQ(read.Status, zorvan::LoadStatus::Complete) << read.Message;
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"a", "b", "elsewhere"}));
}

// A change on disk while the user is asked about a conflict copy is taken in
// once the question is answered.
TEST_F(OutsideTest, AChangeOnDiskWhileAConflictCopyIsAskedAboutIsTakenInAfterwards) {
    WriteBytes(data_, DiaryBytes({{2026, 12, 14, "a"}}));
    WriteBytes(dir_.path() + "/base.sync-conflict-20261215-101010-ABCDEF7.dat",
               DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 17, "copy"}}));
    user_.Answers = {Answer::No};
    user_.WhileShown = [this](const platform::Message&) {
        const int held = window_->Outside->HeldBack();
        ReplaceByRename(DiaryBytes({{2026, 12, 14, "a"}, {2026, 12, 15, "b"}}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Outside->HeldBack() > held; }, 3000));
    };
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user_.Shown.size() == 1; }, 3000));
    user_.WhileShown = nullptr;
    EXPECT_TRUE(Shows({"a", "b"}));
}

} // namespace
