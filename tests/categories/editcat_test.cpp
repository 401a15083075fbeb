// The edit-category dialog: what it shows, the checks of Ok in their order,
// the typing limits, and that only a passing Ok writes the category.
#include "categories/editcat.h"

#include "support/dialogs.h"
#include "support/param_name.h"

using namespace dialogtest;
using zorvan::TArray;
using zorvan::TCategory;

namespace {

// Drives the dialog through its widgets, with a table of three categories rebuilt for each test. A
// test first hands WhenOpen a lambda that types, checks and closes the dialog, then calls
// EditCategory, which returns the dialog's result; afterwards it reads the table row to see what
// was or was not written. Messages raised on the way collect in a shared log. Two parameterized
// fixtures reuse this setup, one for refused inputs and one for accepted ones.
class EditCatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests address these rows by position: 0 is Work, 1 is Sleep, 2 is Chores. Index 3 is
        // therefore the first one out of range, and Sleep and Chores serve as the names already
        // taken when row 0 is edited.
        AddCategory("Work", "paid", 50);
        AddCategory("Sleep", "", 0);
        AddCategory("Chores", "at home", -25);
    }
    TCategory* AddCategory(const std::string& name, const std::string& comment, int32_t weight) {
        auto* c = table.At<TCategory>(table.Add());
        c->Name = name;
        c->Comment = comment;
        c->Weight = weight;
        return c;
    }
    TCategory* Item(int i) { return table.At<TCategory>(i); }

    TArray table{&TCategory::Class};
    zorvan::TfrmEditCat dialog;
    // Gathers messages across all openings within one test, so a test that opens the dialog
    // repeatedly has to clear it to count per opening.
    Messages messages;
};

TEST_F(EditCatTest, ShowsTheCategoryAndOkWritesAllThreeValues) {
    int result = -1;
    // The lambda must be registered before EditCategory is called: that call comes back only with
    // the final result, so nothing written after it could act on the open dialog.
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Edit category");
        EXPECT_EQ(Edit(&dialog, "Name")->text(), "Chores");
        EXPECT_EQ(Edit(&dialog, "Comment")->text(), "at home");
        EXPECT_EQ(Edit(&dialog, "Weight")->text(), "-25");
        EXPECT_EQ(dialog.focusWidget(), Edit(&dialog, "Name"));
        EXPECT_TRUE(Button(&dialog, "Ok")->isDefault());
        Type(Edit(&dialog, "Name"), "Housework");
        Type(Edit(&dialog, "Comment"), "");
        Type(Edit(&dialog, "Weight"), "-30");
        Click(Button(&dialog, "Ok"));
    });
    result = dialog.EditCategory(&table, 2);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Item(2)->Name, "Housework");
    // An empty comment is a valid value and replaces "at home"; only the name is refused when
    // empty.
    EXPECT_EQ(Item(2)->Comment, "");
    EXPECT_EQ(Item(2)->Weight, -30);
    EXPECT_TRUE(messages.Shown.empty());
    // The dialog still holds the table and index it was given after it has closed.
    EXPECT_EQ(dialog.Table, &table);
    EXPECT_EQ(dialog.Index, 2);
}

TEST_F(EditCatTest, EnterInAFieldConfirms) {
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Weight"), "7");
        QTest::keyClick(Edit(&dialog, "Weight"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.EditCategory(&table, 1), QDialog::Accepted);
    EXPECT_EQ(Item(1)->Weight, 7);
}

TEST_F(EditCatTest, ANewCategoryShowsEmptyTextsAndZero) {
    // Add returns the new row's index, here 3. Nothing is assigned to the row, so the dialog shows
    // the values a category starts with.
    const int i = table.Add();
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(Edit(&dialog, "Name")->text(), "");
        EXPECT_EQ(Edit(&dialog, "Comment")->text(), "");
        EXPECT_EQ(Edit(&dialog, "Weight")->text(), "0");
        Click(Button(&dialog, "Cancel"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, i), QDialog::Rejected);
}

// One refused input and the message it must raise. A focus of "Comment" means the failing check
// did not move the focus, since the test confirms from that field; "Name" or "Weight" means the
// check moved it there.
struct Refusal {
    const char* name;
    const char* weight;
    const char* message;
    const char* caption;
    const char* focus; // the field that has the focus afterwards
};

// Adds the parameter through WithParamInterface because EditCatTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class EditCatRefusal : public EditCatTest, public ::testing::WithParamInterface<Refusal> {};

// Each case confirms with Enter from the comment field, so that a check
// that leaves the focus alone leaves it there.
TEST_P(EditCatRefusal, ShowsTheFirstFailingCheckAndKeepsTheInput) {
    const Refusal& c = GetParam();
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Name"), c.name);
        Type(Edit(&dialog, "Weight"), c.weight);
        Type(Edit(&dialog, "Comment"), "changed");
        Edit(&dialog, "Comment")->setFocus();
        QTest::keyClick(Edit(&dialog, "Comment"), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(messages.Shown.size(), 1u);
        const platform::Message& m = messages.Shown[0];
        EXPECT_EQ(m.text.toStdString(), c.message);
        EXPECT_EQ(m.caption.toStdString(), c.caption);
        EXPECT_EQ(m.icon, platform::Icon::Error);
        EXPECT_EQ(m.buttons, platform::Buttons::Ok);
        EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focus);
        // A refusal must leave all three fields as typed, so the user can correct them.
        EXPECT_EQ(Edit(&dialog, "Name")->text(), c.name);
        EXPECT_EQ(Edit(&dialog, "Weight")->text(), c.weight);
        EXPECT_EQ(Edit(&dialog, "Comment")->text(), "changed");
        Click(Button(&dialog, "Cancel"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Rejected);
    // The comment was valid and changed, yet it stays "paid": nothing is written until every check
    // has passed.
    EXPECT_EQ(Item(0)->Name, "Work");
    EXPECT_EQ(Item(0)->Comment, "paid");
    EXPECT_EQ(Item(0)->Weight, 50);
}

// Paired faults pin the order: Sleep with 1000 and Chores with an empty weight both report the
// duplicate, so the name is checked before the weight. Rest is not in the table, so its rows reach
// the weight checks, where text that is no integer is refused before the range is looked at.
INSTANTIATE_TEST_SUITE_P(
    Checks, EditCatRefusal,
    ::testing::Values(
        // The checks stop at the first failure: an empty name before a bad weight.
        Refusal{"", "abc", "Enter category name!", "Error", "Name"},
        Refusal{"Sleep", "1000", "Duplicate category name!", "Error", "Name"},
        Refusal{"Chores", "", "Duplicate category name!", "Error", "Name"},
        Refusal{"Rest", "", "'' is not a valid integer value.", "Zorvan calculator", "Comment"},
        Refusal{"Rest", "abc", "'abc' is not a valid integer value.", "Zorvan calculator",
                "Comment"},
        Refusal{"Rest", "5 ", "'5 ' is not a valid integer value.", "Zorvan calculator", "Comment"},
        Refusal{"Rest", "101", "Weight range is -100 .. 100", "Error", "Weight"},
        Refusal{"Rest", "-101", "Weight range is -100 .. 100", "Error", "Weight"},
        Refusal{"Rest", "1000", "Weight range is -100 .. 100", "Error", "Weight"}),
    [](const auto& info) {
        // GoogleTest needs unique test names made of letters, digits and underscores, so inputs
        // such as "-101" or an empty text are spelt out. The weight is part of the name because
        // Rest appears six times.
        return testsupport::Spelt(info.param.name) + "_" + testsupport::Spelt(info.param.weight);
    });

// The expected number is kept apart from the typed text because the two can differ: " 5" is stored
// as 5 and "+7" as 7.
struct Accepted {
    const char* name;
    const char* weight;
    int32_t stored;
};

class EditCatAccepts : public EditCatTest, public ::testing::WithParamInterface<Accepted> {};

TEST_P(EditCatAccepts, WritesTheCategory) {
    const Accepted& c = GetParam();
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Name"), c.name);
        Type(Edit(&dialog, "Weight"), c.weight);
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Accepted);
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(Item(0)->Name, c.name);
    EXPECT_EQ(Item(0)->Weight, c.stored);
}

// Row 0 is itself Work, so keeping that name must not count as a duplicate. Both ends of the
// range, -100 and 100, are allowed. A leading blank in the weight passes, whereas the trailing one
// in "5 " is refused. A name of three blanks is not empty and is stored untrimmed.
INSTANTIATE_TEST_SUITE_P(Values, EditCatAccepts,
                         ::testing::Values(Accepted{"Work", "-100", -100},
                                           Accepted{"Work", "100", 100}, Accepted{"Work", "0", 0},
                                           Accepted{"Work", " 5", 5}, Accepted{"Work", "+7", 7},
                                           // Letter case and a trailing blank make it another name.
                                           Accepted{"sleep", "1", 1}, Accepted{"Sleep ", "1", 1},
                                           Accepted{"   ", "1", 1}),
                         [](const auto& info) {
                             return testsupport::Spelt(info.param.name) + "_" +
                                    testsupport::Spelt(info.param.weight);
                         });

TEST_F(EditCatTest, CancelAndEscapeAfterBadInputLeaveTheCategory) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The log and the dialog are shared by the three passes, so without this the count of one
        // message would fail from the second pass on.
        messages.Shown.clear();
        WhenOpen(&dialog, [&] {
            Type(Edit(&dialog, "Name"), "");
            Type(Edit(&dialog, "Weight"), "xx");
            Click(Button(&dialog, "Ok"));
            EXPECT_EQ(messages.Shown.size(), 1u);
            if (way == 0) {
                Click(Button(&dialog, "Cancel"));
            } else if (way == 1) {
                QTest::keyClick(Edit(&dialog, "Weight"), Qt::Key_Escape);
            } else {
                dialog.close();
            }
        });
        EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Rejected);
        // Still one message: leaving by Cancel, Escape or close does not run the checks again on
        // the bad input.
        EXPECT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(Item(0)->Name, "Work");
        EXPECT_EQ(Item(0)->Weight, 50);
    }
}

TEST_F(EditCatTest, EscapeActsWhenReleased) {
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Name"), "Changed");
        // Press and release are sent separately because keyClick would hide which of them closes
        // the dialog. A plain QDialog already rejects on the press.
        QTest::keyPress(Edit(&dialog, "Name"), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyRelease(Edit(&dialog, "Name"), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Rejected);
    EXPECT_EQ(Item(0)->Name, "Work");
}

// The Escape that closes a message box goes down in the box and comes up in
// the dialog; it must not throw away what the user is correcting.
TEST_F(EditCatTest, TheEscapeThatClosedAMessageDoesNotCancel) {
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Weight"), "500");
        Click(Button(&dialog, "Ok"));
        ASSERT_EQ(messages.Shown.size(), 1u);
        // A release without a press in this dialog, as after a message box closed by Escape, must
        // be ignored. The keyClick further down brings its own press and so does cancel.
        QTest::keyRelease(Edit(&dialog, "Weight"), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(Edit(&dialog, "Weight"), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Rejected);
}

TEST_F(EditCatTest, F1OpensTheCategoriesTopic) {
    HelpLog help;
    WhenOpen(&dialog, [&] {
        QTest::keyClick(Edit(&dialog, "Comment"), Qt::Key_F1);
        // Help must open from a button as well as from a field, and with Shift held; both requests
        // name the same topic.
        QTest::keyClick(Button(&dialog, "Ok"), Qt::Key_F1, Qt::ShiftModifier);
        Click(Button(&dialog, "Cancel"));
    });
    dialog.EditCategory(&table, 0);
    ASSERT_EQ(help.requests.size(), 2u);
    for (const auto& r : help.requests) {
        EXPECT_EQ(r.first, &dialog);
        EXPECT_EQ(r.second, 6);
    }
}

TEST_F(EditCatTest, OutOfRangeOrNoTableReturnsCancelWithoutShowing) {
    // Just below the first row, just past the last one (the table has three), and far beyond.
    for (int32_t index : {-1, 3, 100}) {
        MustNotOpen(&dialog);
        EXPECT_EQ(dialog.EditCategory(&table, index), QDialog::Rejected);
    }
    MustNotOpen(&dialog);
    EXPECT_EQ(dialog.EditCategory(nullptr, 0), QDialog::Rejected);
    // Runs events still queued by the calls above, so that their effects come before the final
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(EditCatTest, TypingStopsAtTheLimits) {
    WhenOpen(&dialog, [&] {
        Type(Edit(&dialog, "Name"), QString(25, 'n'));
        Type(Edit(&dialog, "Comment"), QString(300, 'c'));
        // The field takes four characters, enough for "-100". The last zero of "-1000" is dropped,
        // which leaves a value in range, so Ok passes.
        Type(Edit(&dialog, "Weight"), "-1000");
        EXPECT_EQ(Edit(&dialog, "Name")->text(), QString(20, 'n'));
        EXPECT_EQ(Edit(&dialog, "Comment")->text().size(), 255);
        EXPECT_EQ(Edit(&dialog, "Weight")->text(), "-100");
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, 1), QDialog::Accepted);
    EXPECT_EQ(Item(1)->Name, std::string(20, 'n'));
    EXPECT_EQ(Item(1)->Weight, -100);
}

TEST_F(EditCatTest, ALongStoredNameIsShownWholeAndKeptWhenConfirmed) {
    const std::string longName = "A category name of thirty-five chr";
    // The name has 34 characters and the comment 300, both above the typing limits of 20 and 255.
    // Confirming them untouched must not cut them down.
    Item(1)->Name = longName;
    Item(1)->Comment = std::string(300, 'c');
    WhenOpen(&dialog, [&] {
        QLineEdit* name = Edit(&dialog, "Name");
        EXPECT_EQ(name->text().toStdString(), longName);
        EXPECT_EQ(Edit(&dialog, "Comment")->text().size(), 300);
        // It can be shortened, not lengthened.
        name->end(false);
        QTest::keyClicks(name, "xyz");
        EXPECT_EQ(name->text().toStdString(), longName);
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, 1), QDialog::Accepted);
    EXPECT_EQ(Item(1)->Name, longName);
    EXPECT_EQ(Item(1)->Comment, std::string(300, 'c'));

    // Once shortened below the limit, the limit holds again.
    WhenOpen(&dialog, [&] {
        QLineEdit* name = Edit(&dialog, "Name");
        name->end(false);
        // Twenty deletions leave 14 of the 34 characters, so only six of the ten digits typed next
        // fit below the limit of 20.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, "0123456789");
        EXPECT_EQ(name->text().size(), 20);
        Click(Button(&dialog, "Cancel"));
    });
    dialog.EditCategory(&table, 1);
    EXPECT_EQ(Item(1)->Name, longName);
}

TEST_F(EditCatTest, UntouchedEightBitTextsKeepTheirBytes) {
    // A lone E9 byte is shown as é, whose UTF-8 form is C3 A9. Only the weight is edited, so Ok
    // must leave both texts byte for byte; writing back the shown text as UTF-8 would turn the
    // four-byte name into five.
    Item(0)->Name = "Caf\xe9";
    Item(0)->Comment = "\xe0 la carte";
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(Edit(&dialog, "Name")->text(), QString::fromUtf8("Caf\xc3\xa9"));
        Type(Edit(&dialog, "Weight"), "3");
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Accepted);
    EXPECT_EQ(Item(0)->Name, "Caf\xe9");
    EXPECT_EQ(Item(0)->Comment, "\xe0 la carte");
    EXPECT_EQ(Item(0)->Weight, 3);
}

} // namespace
