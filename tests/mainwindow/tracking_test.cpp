// The Track menu: a record started in the window or by zorvan-cli runs as
// the last row of its day, and Stop writes it into the day as an undoable
// change.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "calculation/calculate.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "mainwindow/tracking.h"
#include "mainwindow/tray.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "support/track_diary.h"
#include "track/running.h"
#include "track/track.h"

using platform::Answer;
using zorvan::TForm1;

namespace {

class TrackingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zorvan::TfrmPrg::LoadWaitMs = 0;
        data_ = (dir_.path() + "/base.dat").toStdString();
        user_.Otherwise = Answer::No;
    }
    void TearDown() override { window_.reset(); }

    // A diary with the category Work and one day of date holding a record
    // 09:00 .. 10:00, closed or not.
    void WriteDiary(double date, bool closed) {
        zorvan::Diary diary;
        auto* work = diary.categories.At<zorvan::TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        auto* day = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
        day->Date = date;
        auto* record = day->At<zorvan::TRecord>(day->Add());
        record->Name = "Work";
        // Times are minutes since midnight: 540 is 9 * 60, so 09:00, and 600 is 10:00.
        record->Start = 540;
        record->Stop = 600;
        // This call is all that the closed flag changes: CalculateDay closes the day, using the
        // weights of the categories, which therefore have to be in the table already.
        if (closed) zorvan::CalculateDay(*day, diary.categories);
        ASSERT_TRUE(zorvan::WriteFileAtomically(data_, zorvan::SaveTablesToBytes(diary)).Ok);
    }

    TForm1& Open() {
        window_ = std::make_unique<TForm1>(data_);
        // Both dialogs get the window as their Qt parent, which deletes them together with itself;
        // nothing else here has to free them.
        window_->SetDialogs(new zorvan::TfrmDay(window_.get()),
                            new zorvan::TfrmEditDay(window_.get()));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    // Answers the Start dialog with a start time and a comment.
    void AnswerStart(const QString& at, const QString& comment) {
        // Call this before triggering Start: the dialog blocks the caller, and the timer fires
        // inside its event loop. The texts are captured by value because this method has returned
        // by then.
        QTimer::singleShot(0, [at, comment] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // When no dialog is up, or a different one, nothing is filled in or clicked, so a
            // Start that is refused with a message does not trip over this.
            if (!dialog || dialog->objectName() != "StartDialog") return;
            dialog->findChild<QLineEdit*>("StartTime")->setText(at);
            dialog->findChild<QLineEdit*>("StartComment")->setText(comment);
            QTest::mouseClick(dialog->findChild<QPushButton*>("StartOk"), Qt::LeftButton);
        });
    }

    // The number of records of the first day on disk.
    int32_t RecordsOnDisk() {
        // Reads the file afresh and not the window's document, so it shows what was really saved.
        // The result is -1 without any day, which keeps that case apart from a day with 0 records.
        zorvan::Diary diary;
        zorvan::LoadTables(data_, diary);
        return diary.days.Count() ? diary.days.At<zorvan::TTimeArray>(0)->Count() : -1;
    }

    QTemporaryDir dir_;
    std::string data_;
    std::unique_ptr<TForm1> window_;
    platform::StandIn user_;
};

TEST_F(TrackingTest, StartFromTheMenuRunsLastInItsDayAndStopWritesItAsAnUndoableChange) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    WriteDiary(today, false);
    TForm1& w = Open();
    std::time_t now = *zorvan::MomentOf(today, 10 * 60 + 5);
    // Captured by reference, so that assigning to now further down moves the window's clock from
    // 10:05 to 11:30.
    w.Tracker->Now = [&now] { return now; };
    w.DayList->SelectOnly(0);
    EXPECT_EQ(w.Tracker->Menu->title(), "&Track");
    EXPECT_EQ(w.Tracker->Stop->text(), "Stop");
    EXPECT_FALSE(w.Tracker->Stop->isEnabled());

    // The typed time differs from the clock on purpose: the record must start at 600, the 10:00
    // entered, and not at 605, the current minute.
    AnswerStart("10:00", "report");
    w.Tracker->Start->trigger();
    const zorvan::RunningState running = zorvan::ReadRunning(data_);
    ASSERT_EQ(running.Status, zorvan::RunningState::Status::Running);
    EXPECT_EQ(running.Record.category, "Work");
    EXPECT_EQ(running.Record.comment, "report");
    EXPECT_EQ(running.Record.start, 600);
    EXPECT_EQ(w.Tracker->Stop->text(), "Stop Work");

    // The running row: last, in italics, and not a record to edit yet.
    ASSERT_EQ(w.List->rowCount(), 2);
    EXPECT_EQ(w.List->RowTexts(1).mid(0, 3), (QStringList{"10:00 .. now", "Work", "report"}));
    EXPECT_TRUE(w.List->item(1, 0)->font().italic());
    w.List->SelectOnly(1);
    EXPECT_FALSE(w.Edit->isEnabled());
    EXPECT_FALSE(w.Delete->isEnabled());
    EXPECT_FALSE(w.Up->isEnabled());

    // 11 * 60 + 30 is 690, the Stop value expected in the booked record.
    now = *zorvan::MomentOf(today, 11 * 60 + 30);
    w.Tracker->Stop->trigger();
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    const auto* day = w.Document->Days().At<zorvan::TTimeArray>(0);
    ASSERT_EQ(day->Count(), 2);
    EXPECT_EQ(day->At<zorvan::TRecord>(1)->Start, 600);
    EXPECT_EQ(day->At<zorvan::TRecord>(1)->Stop, 690);
    EXPECT_EQ(day->At<zorvan::TRecord>(1)->Comment, "report");
    EXPECT_EQ(RecordsOnDisk(), 2); // saved before it stopped running
    EXPECT_EQ(w.Tracker->Continue->text(), "Continue Work");
    EXPECT_TRUE(user_.Shown.empty());

    w.UndoClick();
    // The day is looked up again instead of using the pointer from above, as the undo may have
    // replaced what it pointed to. One record left means that the booking is gone.
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(0)->Count(), 1);
}

// F8 follows zorvan-cli continue's rule: the record that ended last among
// today's and yesterday's, not the last row of the table, with its comment;
// and F7 in the same minute books no record of length 0.
TEST_F(TrackingTest, F8ContinuesTheRecordThatEndedLastWithItsComment) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    {
        // Work ends today at 12:00 but stands first; Sport is the last row and ends at 11:00, and
        // yesterday's Sport ended at 21:00. Picking by row or by time of day alone would give
        // Sport, so only the latest end by date and time gives Work.
        zorvan::testsupport::SmallDiary diary(
            {{"Work", 50}, {"Sport", 10}},
            {{today - 1, false, {"20:00-21:00 Sport"}},
             {today, false, {"09:00-12:00 Work", "10:00-11:00 Sport"}}});
        auto* day = diary.days.At<zorvan::TTimeArray>(1);
        day->At<zorvan::TRecord>(0)->Comment = "report";
        day->At<zorvan::TRecord>(1)->Comment = "gym";
        ASSERT_TRUE(zorvan::WriteFileAtomically(data_, zorvan::SaveTablesToBytes(diary)).Ok);
    }
    TForm1& w = Open();
    // Ten seconds past 13:00: the start expected below is 780, the whole minute, so the seconds
    // are dropped.
    const std::time_t now = *zorvan::MomentOf(today, 13 * 60) + 10;
    w.Tracker->Now = [now] { return now; };
    // The window was opened before its clock was replaced. What Continue offers depends on which
    // days are today and yesterday, so the menu is brought up to date with the new clock.
    w.Tracker->Refresh();
    EXPECT_EQ(w.Tracker->Continue->text(), "Continue Work");
    ASSERT_TRUE(w.Tracker->Continue->isEnabled());

    QTest::keyClick(&w, Qt::Key_F8);
    zorvan::RunningState running = zorvan::ReadRunning(data_);
    ASSERT_EQ(running.Status, zorvan::RunningState::Status::Running);
    EXPECT_EQ(running.Record.category, "Work");
    EXPECT_EQ(running.Record.comment, "report");
    EXPECT_EQ(running.Record.start, 13 * 60);

    // The clock stands still, so start and stop are both 780. The running record goes away, yet
    // the day keeps its two records.
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(1)->Count(), 2);
    zorvan::Diary disk;
    zorvan::LoadTables(data_, disk);
    EXPECT_EQ(zorvan::testsupport::DaysText(disk),
              "2026-12-15 open: 20:00-21:00 Sport; "
              "2026-12-16 open: 09:00-12:00 Work (report), 10:00-11:00 Sport (gym)");
    EXPECT_TRUE(user_.Shown.empty());
}

// A stop that another program began and was killed in: the window's Stop
// takes the same way as zorvan-cli's, finishing it when the diary holds the
// record and taking it back when not, so that the record is booked once.
class TrackingCutShort : public TrackingTest, public testing::WithParamInterface<bool> {};

TEST_P(TrackingCutShort, TheWindowsStopBooksTheRecordOnce) {
    const bool diaryWritten = GetParam();
    const double today = zorvan::DateToSerial(2026, 12, 16);
    WriteDiary(today, false);
    const zorvan::RunningRecord work =
        zorvan::StartRecord(*zorvan::MomentOf(today, 10 * 60), "Work", "");
    // With the parameter true the diary already holds the record 10:00 to 10:40, as if the other
    // program had been stopped after writing it but before clearing the running file.
    if (diaryWritten) {
        zorvan::Diary diary;
        zorvan::LoadTables(data_, diary);
        auto* day = diary.days.At<zorvan::TTimeArray>(0);
        auto* record = day->At<zorvan::TRecord>(day->Add());
        record->Name = "Work";
        record->Start = 600;
        record->Stop = 640;
        ASSERT_TRUE(zorvan::WriteFileAtomically(data_, zorvan::SaveTablesToBytes(diary)).Ok);
    }
    zorvan::RunningChange change;
    // The running file names the booking that was under way, with the same date, times and
    // category as the record added above. That match lets the window tell whether the diary was
    // already written.
    change.book = {{today, 600, 640, "Work", ""}};
    ASSERT_TRUE(zorvan::WriteFileAtomically(zorvan::RunningPath(data_),
                                            zorvan::RunningText(work, &change))
                    .Ok);
    // This path shows a message to be acknowledged, so the fixture's answer No is replaced.
    user_.Otherwise = Answer::Ok;
    TForm1& w = Open();
    // Ten minutes after the interrupted stop at 10:40, so the end of the booked record tells the
    // two ways apart: 10:40 when the earlier stop is finished, 10:50 when it is taken back and the
    // window stops the record anew.
    w.Tracker->Now = [today] { return *zorvan::MomentOf(today, 10 * 60 + 50); };
    w.Tracker->Stop->trigger();

    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    zorvan::Diary diary;
    zorvan::LoadTables(data_, diary);
    EXPECT_EQ(zorvan::testsupport::DaysText(diary),
              diaryWritten ? "2026-12-16 open: 09:00-10:00 Work, 10:00-10:40 Work"
                           : "2026-12-16 open: 09:00-10:00 Work, 10:00-10:50 Work");
    ASSERT_EQ(user_.Shown.size(), 1u);
    EXPECT_NE(user_.Shown[0].text.toStdString().find(diaryWritten ? "finished" : "taken back"),
              std::string::npos)
        << user_.Shown[0].text.toStdString();
}

// testing::Bool() runs the test with false and true; the function turns each into a readable
// suffix, which has to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, TrackingCutShort, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AfterTheDiary" : "BeforeTheDiary");
});

TEST_F(TrackingTest, CancelRemovesTheRunningRecordUnbookedAndUndoCancelPutsItBack) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    WriteDiary(today, false);
    // The comment ends in a control character. The question must show it as the visible text \x07,
    // while the record put back later must still hold the character itself.
    const zorvan::RunningRecord work =
        zorvan::StartRecord(*zorvan::MomentOf(today, 10 * 60), "Work", "bell\x07");
    std::string error;
    ASSERT_TRUE(zorvan::WriteRunning(data_, work, 1000, &error)) << error;
    TForm1& w = Open();
    w.Tracker->Now = [today] { return *zorvan::MomentOf(today, 10 * 60 + 50); };
    EXPECT_TRUE(w.Tracker->Cancel->isEnabled());
    // The running record was started outside this window and nothing has been cancelled yet, so
    // there is nothing to put back.
    EXPECT_FALSE(w.Tracker->UndoCancel->isEnabled());

    // No keeps it.
    user_.Answers = {Answer::No};
    w.Tracker->Cancel->trigger();
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::Running);

    user_.Answers = {Answer::Yes};
    w.Tracker->Cancel->trigger();
    // The question answered with No was counted too, so the second one is at index 1.
    ASSERT_EQ(user_.Shown.size(), 2u);
    EXPECT_EQ(user_.Shown[1].text.toStdString(),
              "Remove the running record without booking it?\n\n"
              "Work since 2026-12-16 10:00 - bell\\x07");
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    EXPECT_EQ(RecordsOnDisk(), 1);
    EXPECT_FALSE(w.Tracker->Cancel->isEnabled());
    EXPECT_FALSE(w.Tracker->Stop->isEnabled());

    // Triggering a disabled action does nothing in Qt, so going on without this check would only
    // give a puzzling failure further down.
    ASSERT_TRUE(w.Tracker->UndoCancel->isEnabled());
    w.Tracker->UndoCancel->trigger();
    const zorvan::RunningState back = zorvan::ReadRunning(data_);
    ASSERT_EQ(back.Status, zorvan::RunningState::Status::Running);
    // Compares the whole record with the one first written, so the date, start and raw comment
    // must all survive the cancel and its undo.
    EXPECT_EQ(back.Record, work);
    EXPECT_EQ(w.Tracker->Stop->text(), "Stop Work");
    EXPECT_FALSE(w.Tracker->UndoCancel->isEnabled());
    EXPECT_EQ(RecordsOnDisk(), 1);
}

TEST_F(TrackingTest, ARecordStartedByZorvanCliShowsAndTheWindowStopsIt) {
    // The real clock is used here, unlike the fixed dates of the other tests: zorvan-cli runs as
    // its own process and cannot be given the window's replaced Now.
    const std::time_t now = std::time(nullptr);
    const double today = zorvan::LocalMomentOf(now).date;
    WriteDiary(today, false);
    TForm1& w = Open();
    w.DayList->SelectOnly(0);
    QProcess cli;
    cli.start(QString(ZORVAN_BIN_DIR) + "/zorvan-cli",
              {"start", "--data", QString::fromStdString(data_), "work", "from the shell"});
    ASSERT_TRUE(cli.waitForFinished(20000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    // qWaitFor keeps handling events until the condition holds or two seconds have passed. The
    // test never calls Refresh, so the window has to notice the other program's change by itself.
    // The category typed as "work" appears under its stored name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Tracker->Stop->text() == "Stop Work"; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.List->rowCount() == 2; }, 2000));
    EXPECT_EQ(w.List->Text(1, 2), "from the shell");

    // Minutes later (the start may have come a moment after now): a stop in
    // the minute of the start books no record.
    if (zorvan::LocalMomentOf(now + 120).date != today) GTEST_SKIP() << "too close to midnight";
    w.Tracker->Now = [now] { return now + 120; };
    w.Tracker->Stop->trigger();
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    // Sums over all days of the document: the record from WriteDiary plus the one just booked make
    // 2.
    int records = 0;
    for (int32_t i = 0; i < w.Document->Days().Count(); ++i)
        records += w.Document->Days().At<zorvan::TTimeArray>(i)->Count();
    EXPECT_EQ(records, 2);
}

TEST_F(TrackingTest, NothingStartsOnADateWhoseDaysAreAllClosed) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    WriteDiary(today, true);
    const std::string before = zorvan::SaveTablesToBytes(zorvan::Diary());
    TForm1& w = Open();
    w.Tracker->Now = [today] { return *zorvan::MomentOf(today, 600); };
    // Queued in case the dialog opens; 09:30 would be a valid time, so only the closed day can be
    // the reason for the refusal.
    AnswerStart("09:30", "");
    w.Tracker->Start->trigger();
    ASSERT_EQ(user_.Shown.size(), 1u);
    EXPECT_EQ(user_.Shown[0].text.toStdString(),
              "Every day of 16.12.26 is closed: nothing can be started on it.");
    EXPECT_EQ(zorvan::ReadRunning(data_).Status, zorvan::RunningState::Status::None);
    // Looks for the file itself as well as the status read from it, so a refused start must not
    // leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(zorvan::RunningPath(data_))));
}

TEST(TrayIconTest, TheTooltipSaysWhatRunsAndTodaySoFar) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    const std::time_t now = *zorvan::MomentOf(today, 10 * 60 + 30);
    zorvan::Diary diary;
    auto* work = diary.categories.At<zorvan::TCategory>(diary.categories.Add());
    work->Name = "Work";
    work->Weight = 50;
    // ToolTip is static and takes the diary, the running record and the time as arguments, so the
    // text can be tested without an icon on the screen.
    EXPECT_EQ(zorvan::TrayIcon::ToolTip(diary, std::nullopt, now).toStdString(),
              "Nothing is running\nToday: no open day");
    auto* day = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
    day->Date = today;
    auto* record = day->At<zorvan::TRecord>(day->Add());
    record->Name = "Work";
    record->Start = 540;
    record->Stop = 600;
    zorvan::RunningRecord running;
    running.date = today;
    running.start = 600;
    running.category = "Work";
    running.comment = "report";
    // The total of 1:30 is the booked hour from 540 to 600 plus the 30 minutes that the running
    // record has lasted at 10:30. Both are Work with weight 50, so the value is 50.00%.
    EXPECT_EQ(zorvan::TrayIcon::ToolTip(diary, running, now).toStdString(),
              "Work since 10:00 (0:30) - report\nToday: 1:30, value 50.00%");
}

TEST(TrayIconTest, TheTooltipTellsThisWeekAgainstTheGoals) {
    const double today = zorvan::DateToSerial(2026, 12, 16);
    const std::time_t now = *zorvan::MomentOf(today, 10 * 60 + 30);
    zorvan::Diary diary;
    for (auto [name, weight] : {std::pair{"Work", 50}, std::pair{"TV", -50}}) {
        auto* category = diary.categories.At<zorvan::TCategory>(diary.categories.Add());
        category->Name = name;
        category->Weight = weight;
    }
    // Monday closed with 6:00 of TV, today open with an hour of work.
    auto* monday = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
    monday->Date = zorvan::DateToSerial(2026, 12, 14);
    monday->Closed = true;
    // The closed day has totals but no records, so its 6:00 can only come from the stored totals;
    // today's hour has to be worked out from the record.
    auto* tv = monday->Totals->At<zorvan::TCategoryData>(monday->Totals->Add());
    tv->Name = "TV";
    tv->Duration = 360;
    tv->Weight = -50;
    monday->Totals->Duration = 360;
    monday->Totals->Value = -50;
    auto* day = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
    day->Date = today;
    auto* record = day->At<zorvan::TRecord>(day->Add());
    record->Name = "Work";
    record->Start = 540;
    record->Stop = 600;
    zorvan::Goals goals;
    // Goal times are in minutes: 180 is shown as 3:00 and 300 as 5:00. ValueAim is in hundredths
    // of a percent, so 3000 appears as 30.00%.
    goals.Set({"Work", zorvan::GoalKind::AtLeast, 180});
    goals.Set({"TV", zorvan::GoalKind::AtMost, 300});
    goals.ValueAim = 3000;
    // The week's value weighs each category by its minutes: (60 * 50 + 360 * -50) / 420 = -35.71.
    // Today counts only its own hour of Work and stays at 50.00%.
    EXPECT_EQ(zorvan::TrayIcon::ToolTip(diary, std::nullopt, now, goals).toStdString(),
              "Nothing is running\nToday: 1:00, value 50.00%\nThis week: Work 1:00 of at least "
              "3:00 (behind); TV 6:00 of at most 5:00 (over); value -35.71% of at least 30.00%");
    // Without goals the tip is as it was.
    EXPECT_EQ(zorvan::TrayIcon::ToolTip(diary, std::nullopt, now, zorvan::Goals()).toStdString(),
              "Nothing is running\nToday: 1:00, value 50.00%");
}

TEST(TrayIconTest, TheMenuOffersTheCategoriesUsedLastNewestFirst) {
    zorvan::TDays days;
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"A", "B", "C"}, {"D", "B", "E", "F", "G"}}) {
        auto* day = days.At<zorvan::TTimeArray>(days.Add());
        for (const char* name : names)
            day->At<zorvan::TRecord>(day->Add())->Name = name;
    }
    // Read backwards, the second day gives G, F, E, B, D, and the list ends there, leaving out A
    // and C from the day before. B occurs on both days but is listed once. The days carry no
    // dates, so their place in the table decides what is newest.
    EXPECT_EQ(zorvan::TrayIcon::RecentCategories(days),
              (std::vector<std::string>{"G", "F", "E", "B", "D"}));
    EXPECT_TRUE(zorvan::TrayIcon::RecentCategories(zorvan::TDays()).empty());
}

} // namespace

// zorvan-cli add with the window open: the window takes in what the command
// wrote, whatever days the date already had.
struct AddWhileOpenCase {
    // Also becomes the suffix of the test's name, for which GoogleTest takes only letters, digits
    // and underscores.
    const char* name;
    std::vector<zorvan::testsupport::DayPlan> days;
    // The exit code expected of the command: 0 when the record was added, 3 when the date has only
    // a closed day.
    int status;
    // The text of the whole diary after the command, compared with the file, with the window's
    // tables and with the file again after closing.
    const char* after;
};

class AddWhileOpenTest : public ::testing::TestWithParam<AddWhileOpenCase> {};

TEST_P(AddWhileOpenTest, TheWindowShowsWhatTheCommandWrote) {
    const AddWhileOpenCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zorvan::TfrmPrg::LoadWaitMs = 0;
    // Declared before the window, as is the folder, so both outlive it: locals are destroyed in
    // reverse order.
    platform::StandIn user;
    user.Otherwise = Answer::No;
    const std::string data = (dir.path() + "/base.dat").toStdString();
    const zorvan::testsupport::SmallDiary diary({{"Work", 50}}, c.days);
    ASSERT_TRUE(zorvan::WriteFileAtomically(data, zorvan::SaveTablesToBytes(diary)).Ok);
    const std::string before = zorvan::testsupport::DaysText(diary);

    TForm1 w(data);
    w.SetDialogs(new zorvan::TfrmDay(&w), new zorvan::TfrmEditDay(&w));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QProcess cli;
    // The date is passed explicitly, so the outcome does not depend on the day the test runs.
    cli.start(QString(ZORVAN_BIN_DIR) + "/zorvan-cli",
              {"add", "--data", QString::fromStdString(data), "--date", "2026-12-16", "10:00",
               "11:00", "work", "typed"});
    ASSERT_TRUE(cli.waitForFinished(20000));
    EXPECT_EQ(cli.exitCode(), c.status) << cli.readAllStandardError().toStdString();

    zorvan::Diary onDisk;
    // The file is checked first, which separates a wrong result of the command from a window that
    // failed to take it in.
    zorvan::LoadTables(data, onDisk);
    EXPECT_EQ(zorvan::testsupport::DaysText(onDisk), c.after);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return zorvan::testsupport::DaysText(w.Document->Tables()) == c.after; }, 2000))
        << zorvan::testsupport::DaysText(w.Document->Tables());
    if (c.status != 0) {
        // A refused command must change nothing, so the expected text has to equal the diary as it
        // was written before the window opened.
        EXPECT_EQ(before, c.after);
    }
    // Closing the window writes nothing over what the command wrote.
    w.close();
    // Loaded into fresh tables after the close, so a window that saved an outdated copy on its way
    // out would be caught.
    zorvan::Diary atClose;
    zorvan::LoadTables(data, atClose);
    EXPECT_EQ(zorvan::testsupport::DaysText(atClose), c.after);
}

// Objects at namespace scope are initialised in the order they are defined within a file, so both
// dates must stay above the table that uses them.
const double kDec16 = zorvan::DateToSerial(2026, 12, 16);
const double kDec15 = zorvan::DateToSerial(2026, 12, 15);

// The cases fix where the command books. With several days of one date it takes the last open one,
// leaving an earlier empty open day alone; an open day is used even when a closed one follows it;
// with no day of the date a new one is added.
const AddWhileOpenCase kAddWhileOpenCases[] = {
    {"OpenDay",
     {{kDec16, false, {"09:00-10:00 Work"}}},
     0,
     "2026-12-16 open: 09:00-10:00 Work, 10:00-11:00 Work (typed)"},
    {"NoDayOfTheDate",
     {{kDec15, false, {}}},
     0,
     "2026-12-15 open:; 2026-12-16 open: 10:00-11:00 Work (typed)"},
    {"ClosedDay", {{kDec16, true, {"09:00-10:00 Work"}}}, 3, "2026-12-16 closed: 09:00-10:00 Work"},
    {"SeveralDaysTheLastOpenOne",
     {{kDec16, false, {}}, {kDec16, true, {}}, {kDec16, false, {"09:00-10:00 Work"}}},
     0,
     "2026-12-16 open:; 2026-12-16 closed:; 2026-12-16 open: 09:00-10:00 Work, 10:00-11:00 "
     "Work (typed)"},
    {"ClosedAndOpenDays",
     {{kDec16, false, {"08:00-09:00 Work"}}, {kDec16, true, {"09:00-10:00 Work"}}},
     0,
     "2026-12-16 open: 08:00-09:00 Work, 10:00-11:00 Work (typed); 2026-12-16 closed: "
     "09:00-10:00 Work"},
};

INSTANTIATE_TEST_SUITE_P(Days, AddWhileOpenTest, ::testing::ValuesIn(kAddWhileOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });
