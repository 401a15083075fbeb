// The edit-day dialog, driven with real keys and clicks on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "data/help.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "platform/messagebox.h"

namespace {

using zorvan::TfrmDay;

// Records every message instead of showing it (answered with its Ok), and
// every help request.
class DayDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler captures this fixture, so TearDown has to replace it with an empty one;
        // otherwise a later help request would reach a destroyed object.
        zorvan::SetHelpHandler([this](const void* window, int32_t context) {
            helpWindows.push_back(window);
            helpTopics.push_back(context);
        });
        // A fixed clock keeps the results steady: a missing year is read as 2026, and two-digit
        // years fall between 1976 and 2075.
        dlg.Today = [] { return QDate(2026, 6, 15); };
    }
    void TearDown() override { zorvan::SetHelpHandler({}); }
    // Opens the dialog without a modal loop; its handlers run the same way.
    void Open(const QString& date, const QString& comment = QString()) {
        // The fields are filled before the dialog is shown. Waiting for the active window matters
        // because keyboard focus is only settled then. A failed wait ends this function but not
        // the test that called it.
        dlg.Day->setText(date);
        dlg.Comment->setText(comment);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    // Looks a control up by its object name, which makes those names part of what the tests rely
    // on; an unknown name gives null.
    QLineEdit* Edit(const char* name) { return dlg.findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return dlg.findChild<QPushButton*>(name); }

    TfrmDay dlg;
    platform::StandIn user;
    // Refers to the list inside user, so user has to be declared first. Clearing messages clears
    // the recorded list itself.
    std::vector<platform::Message>& messages = user.Shown;
    std::vector<const void*> helpWindows;
    std::vector<int32_t> helpTopics;
};

TEST_F(DayDialogTest, ControlsCaptionsAndSettings) {
    EXPECT_EQ(dlg.windowTitle(), "Edit day");
    ASSERT_NE(Edit("Day"), nullptr);
    ASSERT_NE(Edit("Comment"), nullptr);
    ASSERT_NE(Button("Ok"), nullptr);
    ASSERT_NE(Button("Cancel"), nullptr);
    EXPECT_EQ(Button("Ok")->text(), "Ok");
    EXPECT_EQ(Button("Cancel")->text(), "Cancel");
    EXPECT_TRUE(Button("Ok")->isDefault());
    EXPECT_EQ(Edit("Comment")->maxLength(), 255);
    EXPECT_EQ(Edit("Day")->maxLength(), 32767); // Qt's "no limit"
    QStringList labels;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("dd.mm.yy"));
    EXPECT_TRUE(labels.contains("Comment"));
    EXPECT_GE(dlg.width(), 290);
    EXPECT_GE(dlg.height(), 68);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog. The sizes above are
    // only lower bounds, as fonts may need more room.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
}

TEST_F(DayDialogTest, ShowPutsFocusIntoDayAndTabFollowsTheFieldOrder) {
    Open("01.03.26");
    EXPECT_EQ(QApplication::focusWidget(), Edit("Day"));
    // Starts behind Day, which has the focus already, and ends with Day to show that Tab wraps
    // around.
    const std::vector<const char*> order = {"Comment", "Ok", "Cancel", "Day"};
    for (const char* name : order) {
        // The key goes to whatever has the focus now, as each press moves it on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

// Confirming a day unchanged keeps its date, also where the two-digit year
// would fall into another century.
TEST_F(DayDialogTest, FilledDateReadsBackAsTheSameDay) {
    // With today in 2026, a bare 50 would be read as 2050 and 80 as 1980, so the first and last
    // dates are the ones that could shift by a century.
    for (const zorvan::CivilDate d : {zorvan::CivilDate{1950, 1, 1}, zorvan::CivilDate{2026, 3, 2},
                                      zorvan::CivilDate{2080, 6, 7}}) {
        SCOPED_TRACE(d.year);
        const double serial = zorvan::DateToSerial(d.year, d.month, d.day);
        dlg.Fill(serial, "note");
        // Open writes the fields again, so it is handed the text that Fill produced.
        Open(dlg.Day->text(), "note");
        QTest::mouseClick(Button("Ok"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.DateValue(), serial);
    }
    EXPECT_TRUE(messages.empty());
}

struct DateCase {
    const char* text;
    bool valid;
    int year, month, day;
};

// A trailing dot is allowed after the year but not in its place: " 14 . 12 . 26 . " reads,
// "14.12." does not, while "14.12" takes the current year. Days are checked against the calendar,
// so 29.02 reads in 2024 and fails in 2025.
TEST_F(DayDialogTest, OkAcceptsOnlyDatesThatRead) {
    const DateCase cases[] = {
        {"14.12.26", true, 2026, 12, 14}, {"14.12.2026", true, 2026, 12, 14},
        {"1.2.3", true, 2003, 2, 1},      {" 14 . 12 . 26 . ", true, 2026, 12, 14},
        {"14.12", true, 2026, 12, 14},    {"29.02.24", true, 2024, 2, 29},
        {"14.12.76", true, 1976, 12, 14}, {"14.12.", false, 0, 0, 0},
        {"31.02.26", false, 0, 0, 0},     {"29.02.25", false, 0, 0, 0},
        {"0.1.26", false, 0, 0, 0},       {"1.13.26", false, 0, 0, 0},
        {"14/12/26", false, 0, 0, 0},     {"", false, 0, 0, 0},
        {"   ", false, 0, 0, 0},          {"14.12.26x", false, 0, 0, 0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        // One dialog and one message list serve all rows, so messages of the row before must go
        // first.
        messages.clear();
        Open(c.text, "note");
        QTest::mouseClick(Button("Ok"), Qt::LeftButton);
        if (c.valid) {
            EXPECT_TRUE(messages.empty());
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            ASSERT_TRUE(dlg.DateValue().has_value());
            EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(c.year, c.month, c.day));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Date format is \"dd.mm.yy\".");
            EXPECT_EQ(messages[0].caption, "Day");
            EXPECT_EQ(messages[0].icon, platform::Icon::Error);
            EXPECT_EQ(messages[0].buttons, platform::Buttons::Ok);
            // After a refusal the dialog stays open with both fields as typed, so the user can
            // correct the date.
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(Edit("Day")->text(), c.text);
            EXPECT_EQ(Edit("Comment")->text(), "note");
            EXPECT_FALSE(dlg.DateValue().has_value());
            // A refused date leaves the dialog open; it is hidden so that the next row starts by
            // showing it again.
            dlg.hide();
        }
    }
}

TEST_F(DayDialogTest, FailedCheckLeavesTheFocusWhereItWas) {
    Open("31.02.26");
    // Moves the focus away from Day, where it starts; otherwise a check that jumps back to the
    // faulty field would go unnoticed.
    Edit("Comment")->setFocus();
    QTest::keyClick(Edit("Comment"), Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Edit("Comment"));
}

TEST_F(DayDialogTest, EnterPressesOkFromEitherField) {
    for (const char* field : {"Day", "Comment"}) {
        SCOPED_TRACE(field);
        Open("02.03.26");
        Edit(field)->setFocus();
        QTest::keyClick(Edit(field), Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(DayDialogTest, EmptyCommentAndTheCommentLimit) {
    Open("02.03.26", "");
    // Typed as keys because the limit is one on typing: of 300 characters, 255 arrive.
    QTest::keyClicks(Edit("Comment"), QString(300, 'a'));
    EXPECT_EQ(Edit("Comment")->text().size(), 255);
    Edit("Comment")->clear();
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
}

// The text is no date on purpose: an empty message list shows that Escape closes the dialog
// without running the date check.
TEST_F(DayDialogTest, EscapeClosesOnReleaseNotOnPress) {
    Open("not a date");
    QTest::keyPress(Edit("Day"), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyRelease(Edit("Day"), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DayDialogTest, CancelAndCloseBoxCloseWithoutChecks) {
    Open("14/12/26");
    QTest::mouseClick(Button("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    Open("14/12/26");
    // Cancel has already left the result at Rejected. Setting it to Accepted first makes the check
    // below prove that closing the window sets it.
    dlg.setResult(QDialog::Accepted);
    EXPECT_TRUE(dlg.close());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty());
    // The fields keep what was typed; the caller overwrites them.
    EXPECT_EQ(Edit("Day")->text(), "14/12/26");
}

TEST_F(DayDialogTest, F1AsksForTheDayTopicOnRelease) {
    Open("01.01.26");
    QTest::keyPress(Edit("Comment"), Qt::Key_F1);
    EXPECT_TRUE(helpTopics.empty());
    QTest::keyRelease(Edit("Comment"), Qt::Key_F1);
    ASSERT_EQ(helpTopics.size(), 1u);
    EXPECT_EQ(helpTopics[0], zorvan::kHelpDays);
    // The request names the dialog as its window, although the key went to the Comment field.
    EXPECT_EQ(helpWindows[0], static_cast<const void*>(&dlg));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DayDialogTest, ExecReturnsAcceptedOnlyAfterAValidDate) {
    dlg.Day->setText("31.02.26");
    // exec does not return until the dialog closes, so the steps are queued beforehand and run
    // once its event loop is going.
    QTimer::singleShot(0, [this] {
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_EQ(QApplication::focusWidget(), Edit("Day"));
        QTest::keyClick(Edit("Day"), Qt::Key_Return); // refused
        // The refused text is still in the field; without selecting it, the new date would be
        // added to the old one.
        Edit("Day")->selectAll();
        QTest::keyClicks(Edit("Day"), "28.02.26");
        QTest::keyClick(Edit("Day"), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    // One message, from the first Enter; the corrected date closes the dialog silently.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(2026, 2, 28));
}

// A program left open over New Year reads the new year.
TEST_F(DayDialogTest, TheCurrentYearIsReadWhenTheDateIsChecked) {
    QDate today(2026, 12, 31);
    // Captured by reference, so that changing today below moves the dialog's clock without setting
    // it again.
    dlg.Today = [&today] { return today; };
    Open("14.12");
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.DateValue(), zorvan::DateToSerial(2026, 12, 14));
    today = QDate(2027, 1, 1);
    Open("14.12");
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.DateValue(), zorvan::DateToSerial(2027, 12, 14));
    // Two-digit years follow the same clock.
    today = QDate(2077, 1, 1);
    // In 2077 the two-digit years run from 2027 to 2126, so 26 now belongs to the next century.
    Open("14.12.26");
    QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.DateValue(), zorvan::DateToSerial(2126, 12, 14));
}

// Two-digit years reach from 50 years back to 49 years ahead. In 1999 that is 1949 to 2048, so 48
// becomes 2048 while 49 and 50 fall into the 1900s. DateValue reads the field directly, so the
// dialog need not be shown.
TEST_F(DayDialogTest, MissingYearIsTheCurrentYear) {
    dlg.Today = [] { return QDate(1999, 6, 15); };
    dlg.Day->setText("5.6");
    EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(1999, 6, 5));
    dlg.Day->setText("5.6.48");
    EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(2048, 6, 5));
    dlg.Day->setText("5.6.49");
    EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(1949, 6, 5));
    dlg.Day->setText("5.6.50");
    EXPECT_EQ(*dlg.DateValue(), zorvan::DateToSerial(1950, 6, 5));
}

} // namespace
