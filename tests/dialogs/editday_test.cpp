// The edit-record dialog through EditRecord, with the modal loop driven from
// a timer and real keys and clicks.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "data/help.h"
#include "data/util.h"
#include "dialogs/editday.h"
#include "platform/messagebox.h"

namespace {

using zorvan::TArray;
using zorvan::TCategory;
using zorvan::TfrmEditDay;
using zorvan::TRecord;

// Gives each test its own dialog, record and category list. The tests rely on the categories'
// indices: 0 Work, 1 Sleep, 2 work and 3 Caf\xe9, so a new name belongs at the end.
class EditRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler is kept outside the fixture but captures this, so TearDown has to put an
        // empty one in its place before the fixture is destroyed.
        zorvan::SetHelpHandler(
            [this](const void*, int32_t context) { helpTopics.push_back(context); });
        // Work and work differ only in letter case, and the last name holds the single byte 0xE9,
        // which is not valid UTF-8 on its own. They let the tests tell a byte match from a looser
        // one.
        for (const char* name : {"Work", "Sleep", "work", "Caf\xe9"}) {
            TCategory* c = categories.At<TCategory>(categories.Add());
            c->Name = name;
            c->Weight = 10;
        }
        record.Name = "Sleep";
        // Times are minutes after midnight: 1320 to 390, a night of 510 minutes. The Duration of
        // 123 does not match that, so a dialog that worked it out anew would be noticed.
        record.Start = 22 * 60;
        record.Stop = 6 * 60 + 30;
        record.Comment = "night";
        record.Duration = 123;
        record.Weight = 45;
    }
    void TearDown() override { zorvan::SetHelpHandler({}); }
    QLineEdit* Edit(const char* name) { return dlg.findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return dlg.findChild<QPushButton*>(name); }
    QComboBox* Combo() { return dlg.findChild<QComboBox*>("Category"); }
    void SetText(const char* field, const QString& text) {
        QLineEdit* edit = Edit(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Runs EditRecord; steps runs inside the modal loop, and the dialog is
    // cancelled afterwards if the steps left it open.
    int Run(const std::function<void()>& steps) {
        // EditRecord blocks until the dialog closes, so the steps are queued first and run when
        // its modal loop takes up events. The tests may capture locals by reference because the
        // steps have finished before Run returns.
        QTimer::singleShot(0, [this, steps] {
            dlg.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            steps();
            // A failed ASSERT inside steps only leaves steps, so this still runs and the modal
            // loop still ends. Cases that look at an open dialog therefore end as Rejected.
            if (dlg.isVisible()) QTest::mouseClick(Button("Cancel"), Qt::LeftButton);
        });
        return dlg.EditRecord(record, categories);
    }
    static std::string Bytes(const TRecord& r) {
        std::string out;
        zorvan::Writer w(&out);
        r.Save(&w);
        return out;
    }

    TfrmEditDay dlg;
    TArray categories{&TCategory::Class};
    TRecord record;
    platform::StandIn user;
    std::vector<platform::Message>& messages = user.Shown;
    std::vector<int32_t> helpTopics;
};

TEST_F(EditRecordTest, ControlsCaptionsAndSettings) {
    EXPECT_EQ(dlg.windowTitle(), "Edit record");
    for (const char* name : {"Start", "Stop", "Comment"}) {
        ASSERT_NE(Edit(name), nullptr) << name;
        EXPECT_EQ(Edit(name)->maxLength(), 32767) << name;
    }
    ASSERT_NE(Combo(), nullptr);
    EXPECT_FALSE(Combo()->isEditable());
    EXPECT_EQ(Combo()->maxVisibleItems(), 50);
    EXPECT_TRUE(Button("Ok")->isDefault());
    EXPECT_EQ(Button("Cancel")->text(), "Cancel");
    QStringList labels;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        labels << label->text();
    for (const char* caption : {"Category", "Start (hh:mm)", "End (hh:mm)", "Comment"})
        EXPECT_TRUE(labels.contains(caption)) << caption;
    EXPECT_GE(dlg.width(), 290);
    EXPECT_GE(dlg.height(), 111);
}

TEST_F(EditRecordTest, FillsTheFieldsAndFocusesCategoryWithTabOrder) {
    record.Comment = "caf\xe9 au lait"; // an 8-bit comment
    Run([this] {
        EXPECT_EQ(Combo()->count(), 4);
        EXPECT_EQ(Combo()->itemText(3), QString::fromUtf8("Caf\u00e9"));
        EXPECT_EQ(Combo()->currentIndex(), 1);
        EXPECT_EQ(Edit("Start")->text(), "22:00");
        EXPECT_EQ(Edit("Stop")->text(), "06:30");
        EXPECT_EQ(Edit("Comment")->text(), QString::fromUtf8("caf\u00e9 au lait"));
        EXPECT_EQ(QApplication::focusWidget(), Combo());
        // Category has the focus at the start and so comes last here: the sixth Tab wraps round to
        // it. Each Tab goes to the widget focused at that moment.
        for (const char* name : {"Start", "Stop", "Comment", "Ok", "Cancel", "Category"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
        }
    });
}

// Index -1 means that no item is selected. WORK gets it although Work and work exist, and an
// unknown name does not fall back to the first item.
TEST_F(EditRecordTest, SelectionIsAnExactByteMatch) {
    struct Case {
        const char* name;
        int selected;
    } cases[] = {{"Work", 0}, {"work", 2}, {"WORK", -1}, {"", -1}, {"Deleted", -1}, {"Caf\xe9", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.Name = c.name;
        int seen = -2;
        Run([&] { seen = Combo()->currentIndex(); });
        EXPECT_EQ(seen, c.selected);
    }
}

TEST_F(EditRecordTest, OkWritesTheRecordAndKeepsDurationAndWeight) {
    const int result = Run([this] {
        Combo()->setFocus();
        QTest::keyClick(Combo(), Qt::Key_Up); // Sleep -> Work
        SetText("Start", "09:30");
        SetText("Stop", "17:45");
        SetText("Comment", "office");
        QTest::keyClick(Edit("Comment"), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(record.Name, "Work");
    EXPECT_EQ(record.Start, 570);
    EXPECT_EQ(record.Stop, 17 * 60 + 45);
    EXPECT_EQ(record.Comment, "office");
    // The new times span 495 minutes, yet Duration stays at 123: Ok does not work out either of
    // these values again.
    EXPECT_EQ(record.Duration, 123);
    EXPECT_EQ(record.Weight, 45);
}

TEST_F(EditRecordTest, OkKeepsTheStoredBytesOfNameAndUntouchedComment) {
    record.Name = "";
    record.Comment = "caf\xe9"; // Windows-1252, shown decoded
    const int result = Run([this] {
        Combo()->setCurrentIndex(3);
        QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The name is the category's stored byte E9; the displayed text encoded as UTF-8 would give
    // two bytes, C3 A9.
    EXPECT_EQ(record.Name, "Caf\xe9");
    EXPECT_EQ(record.Comment, "caf\xe9");
}

// The values fit a reading by position: two digits of hours, a skipped character, then up to two
// digits of minutes. So 09:3 is 9 * 60 + 3 = 543, and in 0930 the 3 is skipped and the 0 gives
// 540. What follows the minutes is ignored, while 9:30 fails because its second character is no
// digit.
TEST_F(EditRecordTest, TimesAreReadByTheTimeRules) {
    struct Case {
        const char* text;
        int minutes; // -1: refused
    } cases[] = {
        {"09:30", 570}, {"09.30", 570}, {"09-30", 570},    {"23:59", 1439}, {"00:00", 0},
        {"09:3", 543},  {"0930", 540},  {"09:30xyz", 570}, {"9:30", -1},    {"24:00", -1},
        {"12:60", -1},  {"", -1},       {"  :  ", -1},     {"ab:cd", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        record.Name = "Work";
        // An accepted case has overwritten the record, so it is set back. 60 is no case's result,
        // which makes an unwanted write visible.
        record.Start = 60;
        const int result = Run([&] {
            SetText("Start", c.text);
            QTest::mouseClick(Button("Ok"), Qt::LeftButton);
            if (c.minutes < 0) {
                EXPECT_EQ(QApplication::focusWidget(), Edit("Start"));
            }
        });
        if (c.minutes >= 0) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(record.Start, c.minutes);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(record.Start, 60);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Time format is hh:mm!");
            EXPECT_EQ(messages[0].caption, "Day");
            EXPECT_EQ(messages[0].icon, platform::Icon::Error);
            EXPECT_EQ(messages[0].buttons, platform::Buttons::Ok);
        }
    }
}

// The checks run in the order category, start, stop. The first row would fail all three and gives
// one message, about the category; the third has two bad times and stops at the start.
TEST_F(EditRecordTest, OnlyTheFirstFailingCheckIsReportedWithItsFocus) {
    struct Case {
        const char* name; // record's category
        const char* start;
        const char* stop;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "", "", "Select a category!", "Category"},
        {"Gone", "09:30", "10:00", "Select a category!", "Category"},
        {"Work", "", "bad", "Time format is hh:mm!", "Start"},
        {"Work", "09:30", "25:00", "Time format is hh:mm!", "Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.start + "|" + c.stop);
        messages.clear();
        record.Name = c.name;
        Run([&] {
            SetText("Start", c.start);
            SetText("Stop", c.stop);
            // Moves the focus away from the fields being checked, so that the focus seen after
            // Return was set by the refusal.
            Edit("Comment")->setFocus();
            QTest::keyClick(Edit("Comment"), Qt::Key_Return);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
            // The input stays as typed.
            EXPECT_EQ(Edit("Start")->text(), c.start);
            EXPECT_EQ(Edit("Stop")->text(), c.stop);
        });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, "Day");
    }
}

TEST_F(EditRecordTest, DeletedCategoryNeedsANewChoice) {
    record.Name = "Gone";
    const int result = Run([this] {
        QTest::mouseClick(Button("Ok"), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        Combo()->setCurrentIndex(0);
        QTest::mouseClick(Button("Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(record.Name, "Work");
}

// The dialog does not require the stop to be later: 22:00 to 02:00 runs over midnight, and 10:00
// to 10:00 is taken too, whereas CheckRecord refuses length 0.
TEST_F(EditRecordTest, OvernightAndZeroLengthRecordsAreAccepted) {
    for (auto [start, stop] : {std::pair{"22:00", "02:00"}, std::pair{"10:00", "10:00"}}) {
        record.Name = "Work";
        const int result = Run([&] {
            SetText("Start", start);
            SetText("Stop", stop);
            QTest::mouseClick(Button("Ok"), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted) << start << "-" << stop;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditRecordTest, CancelEscapeAndCloseBoxLeaveTheRecordUnchanged) {
    // The literal is split because c is a hex digit and would otherwise become part of the \xe4
    // escape.
    record.Comment = "n\xe4"
                     "chtlich";
    const std::string before = Bytes(record);
    const std::vector<std::function<void()>> closers = {
        [this] { QTest::mouseClick(Button("Cancel"), Qt::LeftButton); },
        [this] {
            QTest::keyPress(Edit("Comment"), Qt::Key_Escape);
            EXPECT_TRUE(dlg.isVisible()); // closes on the release
            QTest::keyRelease(Edit("Comment"), Qt::Key_Escape);
        },
        [this] { dlg.close(); },
    };
    for (size_t i = 0; i < closers.size(); ++i) {
        SCOPED_TRACE(i);
        bool closed = false;
        const int result = Run([&] {
            Combo()->setCurrentIndex(0);
            // A time that Ok would refuse: the empty messages at the end show that none of the
            // three ways out checks the input.
            SetText("Start", "bad");
            SetText("Stop", "01:00");
            SetText("Comment", "changed");
            closers[i]();
            // Read before Run's own Cancel click, which would otherwise hide a closer that did
            // nothing.
            closed = !dlg.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(Bytes(record), before);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditRecordTest, EscapeThatClosesTheCategoryListKeepsTheDialogOpen) {
    Run([this] {
        Combo()->setFocus();
        Combo()->showPopup();
        QWidget* popup = Combo()->view();
        ASSERT_TRUE(popup->isVisible());
        // The open list takes this Escape for itself; the dialog must not treat it as a Cancel.
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(dlg.isVisible());
    });
}

TEST_F(EditRecordTest, F1AsksForTheRecordTopic) {
    Run([this] {
        // F1 is pressed in a plain text field, and the request still reaches the handler, once,
        // with the topic for records.
        QTest::keyClick(Edit("Stop"), Qt::Key_F1);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_EQ(helpTopics, std::vector<int32_t>{zorvan::kHelpRecords});
}

} // namespace
