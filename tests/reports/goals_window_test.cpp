// The reports window's goals driven like a user: the Goals dialog by keys,
// saved at Ok and thrown away at Cancel, and the Goal column switched on
// from the week list's menu keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "categories/combine.h"
#include "goals/goals.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "reports/goalsdialog.h"
#include "reports/report.h"
#include "support/report_diary.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

// Checks how goals entered in a modal dialog reach the text file at GoalsPath, and how the goals
// in that file reach the report table. SetUp opens the window on a diary with one closed day and
// selects its week, so each test starts with a computed table. InDialog opens the dialog and runs
// a test's steps inside it, with In finding the controls and Type, Choose and Press working them
// by keys. Afterwards the tests compare the goals file with its expected text, or read the rows of
// window->Model.
const double kMon = DateToSerial(2006, 1, 9);

void Flush() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class GoalsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.Valid());
        path = (std::filesystem::path(temp.Path()) / "base.dat").string();
        testsupport::WriteFile(path, "");
        comb = std::make_unique<TfrmComb>(nullptr, nullptr);
        window = std::make_unique<TfrmReport>(comb.get());
        // C has no time in the diary but is in the category table, so the dialog has A, B and C to
        // offer, with the compound AB as its fourth name.
        for (const char* name : {"A", "B", "C"})
            categories.At<TCategory>(categories.Add())->Name = name;
        diary.Day(kMon, true, {{"A", 60, 50}, {"B", 200, -20}});
        diary.Compound("AB", {"A", "B"});
        window->DataPath = path;
        window->CategoryTable = &categories;
        window->OpenFrom(nullptr, &diary.days, &diary.compounds);
        Flush();
        // Qt matches shortcuts against the active window, so this must come before a test presses
        // Ctrl+G.
        QApplication::setActiveWindow(window.get());
        auto* weeks = window->findChild<platform::ListView*>("DayList");
        ASSERT_NE(weeks, nullptr);
        ASSERT_EQ(weeks->rowCount(), 1);
        weeks->setFocus();
        QTest::keyClick(weeks, Qt::Key_Space);
        Flush();
        // Space may leave the list without a selection. The row is then selected from code,
        // because the table gets its columns from a selected week.
        if (weeks->SelectedCount() == 0) {
            weeks->selectRow(0);
            Flush();
        }
        ASSERT_GT(window->Model.Columns.size(), 0u);
    }

    void TearDown() override {
        // The window was built with a pointer to comb, so it goes first.
        window.reset();
        comb.reset();
    }

    template <class T> T* In(const char* name) {
        T* control = window->GoalsDialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Opens the dialog with Ctrl+G and runs fn in it; a dialog fn leaves open
    // is a failure.
    void InDialog(const std::function<void()>& fn) {
        bool ran = false;
        // The timer is queued before the key because the dialog's own event loop blocks keyClick
        // until the dialog closes. If no dialog opens, Flush runs the timer while ran is still
        // alive, and ran stays false.
        QTimer::singleShot(0, [&] {
            ran = window->GoalsDialog->isVisible();
            if (ran) fn();
            // A failed ASSERT in fn only leaves fn, so the dialog can still be open here.
            // Rejecting it lets keyClick return instead of hanging the test.
            if (window->GoalsDialog->isVisible()) {
                ADD_FAILURE() << "the Goals dialog was left open";
                window->GoalsDialog->done(QDialog::Rejected);
            }
        });
        QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
        Flush();
        EXPECT_TRUE(ran) << "Ctrl+G did not open the Goals dialog";
    }

    // Replaces the whole text through key events, so the control sees the same edits a user would
    // make.
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Picks a drop-down list's entry by keys.
    void Choose(QComboBox* box, int index) {
        // Home gives a fixed starting point whatever was chosen before, so index 3 is reached by
        // exactly three Down keys.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }

    void Press(QWidget* button) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    // Joins the cells of the first row with this caption, each ended by a bar, as in
    // "01:00|03:00|". A missing row gives a text that shows up in the failed comparison.
    std::string Row(const std::string& caption) {
        for (const ReportRow& row : window->Model.Rows)
            if (row.Caption == caption) {
                std::string text;
                for (const std::string& cell : row.Cells)
                    text += cell + "|";
                return text;
            }
        return "(no row)";
    }

    testsupport::TempDir temp;
    std::string path;
    fixtures::ReportDiary diary;
    TArray categories{&TCategory::Class};
    std::unique_ptr<TfrmComb> comb;
    std::unique_ptr<TfrmReport> window;
    platform::StandIn user;
};

// The file holds minutes and hundredths of a percent: 3:00 becomes 180, 2:30 becomes 150 and 30
// percent becomes 3000. Kind 0 is written as at-least, kind 1 as at-most.
TEST_F(GoalsWindow, TheDialogAddsGoalsByKeysAndSavesThemAtOk) {
    InDialog([this] {
        // The names offered: the table's categories, then the compounds.
        auto* category = In<QComboBox>("GoalCategory");
        ASSERT_EQ(category->count(), 4);
        EXPECT_EQ(category->itemText(3), QStringLiteral("AB"));
        Choose(category, 0);
        Choose(In<QComboBox>("GoalKind"), 0);
        Type(In<QLineEdit>("GoalTime"), "3:00");
        Press(In<QPushButton>("AddGoal"));
        Choose(category, 3);
        Choose(In<QComboBox>("GoalKind"), 1);
        Type(In<QLineEdit>("GoalTime"), "2:30");
        Press(In<QPushButton>("AddGoal"));
        // A time that is none is refused and nothing is added.
        Choose(category, 1);
        Type(In<QLineEdit>("GoalTime"), "3h");
        Press(In<QPushButton>("AddGoal"));
        // One message in total also shows that the two accepted goals were added without any.
        EXPECT_EQ(user.Shown.size(), 1u);
        EXPECT_EQ(In<QListWidget>("GoalList")->count(), 2);
        Press(In<QCheckBox>("ValueAim"));
        Type(In<QLineEdit>("ValueAimPercent"), "30");
        // Return inside the edit accepts the dialog, so the test saves without pressing the Ok
        // button.
        QTest::keyClick(In<QLineEdit>("ValueAimPercent"), Qt::Key_Return);
    });
    EXPECT_EQ(window->GoalsDialog->result(), QDialog::Accepted);
    EXPECT_EQ(testsupport::ReadFile(GoalsPath(path)), "zorvan-goals 1\n"
                                                      "goal=at-least 180 A\n"
                                                      "goal=at-most 150 AB\n"
                                                      "value=at-least 3000\n");
}

// The second goal names a category the table lacks. The dialog must still list it, and the
// untouched file must still hold both goals after one was deleted in the list.
TEST_F(GoalsWindow, CancelThrowsTheChangesAway) {
    const std::string before = "zorvan-goals 1\ngoal=at-least 180 A\ngoal=at-least 60 Gone\n";
    testsupport::WriteFile(GoalsPath(path), before);
    InDialog([this] {
        auto* list = In<QListWidget>("GoalList");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(),
                  QStringLiteral("Gone: at least 1:00 a week (no such category)"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        Press(In<QPushButton>("DeleteGoal"));
        EXPECT_EQ(list->count(), 1);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(window->GoalsDialog->result(), QDialog::Rejected);
    EXPECT_EQ(testsupport::ReadFile(GoalsPath(path)), before);
}

// Selecting the goal loads its time into the edit, and EditGoal writes the changed fields back to
// that same goal. 1:15 is saved as 75, and the file still has one goal.
TEST_F(GoalsWindow, EditChangesTheSelectedGoal) {
    testsupport::WriteFile(GoalsPath(path), "zorvan-goals 1\ngoal=at-least 180 A\n");
    InDialog([this] {
        auto* list = In<QListWidget>("GoalList");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        EXPECT_EQ(In<QLineEdit>("GoalTime")->text(), QStringLiteral("3:00"));
        Choose(In<QComboBox>("GoalKind"), 1);
        Type(In<QLineEdit>("GoalTime"), "1:15");
        Press(In<QPushButton>("EditGoal"));
        Press(In<QPushButton>("Ok"));
    });
    EXPECT_EQ(testsupport::ReadFile(GoalsPath(path)), "zorvan-goals 1\ngoal=at-most 75 A\n");
}

TEST_F(GoalsWindow, TheGoalColumnComesWithItsCheck) {
    // Written after SetUp opened the window, so the goals have to be read when the column is
    // switched on.
    testsupport::WriteFile(GoalsPath(path),
                           "zorvan-goals 1\ngoal=at-least 180 A\ngoal=at-most 150 AB\n");
    const size_t columns = window->Model.Columns.size();
    const std::string plain = Row("A");
    EXPECT_FALSE(window->GoalsShown());
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    Flush();
    EXPECT_TRUE(window->GoalsShown());
    EXPECT_TRUE(window->findChild<QAction*>("ShowGoals")->isChecked());
    ASSERT_EQ(window->Model.Columns.size(), columns + 1);
    EXPECT_EQ(window->Model.Columns.back(), "Goal");
    // The last six characters of the plain row are its sum, "01:00|". The goal view marks that sum
    // as below the 180 minutes wanted and adds the goal as 03:00.
    EXPECT_EQ(Row("A"), plain.substr(0, plain.size() - 6) + "01:00 \xE2\x96\xBC|03:00|");
    const std::string compound = Row("AB");
    // A took 60 minutes and B 200, so AB has 04:20 against at most 02:30. The tail is 16 bytes
    // because the arrow alone takes three in UTF-8.
    EXPECT_EQ(compound.substr(compound.size() - 16), "04:20 \xE2\x96\xB2|02:30|");
    // Off again: the table as it was.
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    Flush();
    EXPECT_EQ(window->Model.Columns.size(), columns);
    EXPECT_EQ(Row("A"), plain);
}

} // namespace
} // namespace zorvan
