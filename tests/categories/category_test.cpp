// The category table dialog: a working copy that only Ok writes back, the
// list and its buttons, the selection after each command, and the keys.
#include "categories/category.h"

#include "calculation/calculate.h"
#include "support/dialogs.h"

using namespace dialogtest;
using zorvan::TArray;
using zorvan::TCategory;

namespace {

using Row = std::vector<std::string>;

// Fixture with a table of three categories and the dialog under test. EditCategories blocks until
// the dialog closes, so a test first registers its steps with WhenOpen; they run while the dialog
// is up and must end by closing it. What reached the table is checked after EditCategories has
// returned.
class CategoryTest : public ::testing::Test {
  protected:
    // The weights cover a positive, a zero and a negative value, and Sleep has an empty comment,
    // so the columns are checked for each of these.
    void SetUp() override {
        Add("Work", "paid", 50);
        Add("Sleep", "", 0);
        Add("Chores", "at home", -25);
    }
    void Add(const std::string& name, const std::string& comment, int32_t weight) {
        // Add returns the position of the new entry, which At then gives back as a TCategory to
        // fill in.
        auto* c = table.At<TCategory>(table.Add());
        c->Name = name;
        c->Comment = comment;
        c->Weight = weight;
    }
    // Reads the stored values, so a weight comes out as "50". Rows below reads the cells of the
    // list, where the same weight is "50%"; expectations for the two can't be swapped.
    static std::vector<Row> Contents(const TArray& t) {
        std::vector<Row> out;
        for (int i = 0; i < t.Count(); ++i) {
            auto* c = t.At<TCategory>(i);
            out.push_back({c->Name, c->Comment, std::to_string(c->Weight)});
        }
        return out;
    }
    std::vector<Row> Rows() {
        std::vector<Row> out;
        platform::ListView* list = List(&dialog, "List");
        for (int r = 0; r < list->rowCount(); ++r) {
            Row row;
            for (const QString& t : list->RowTexts(r))
                row.push_back(t.toStdString());
            out.push_back(row);
        }
        return out;
    }
    platform::ListView* TheList() { return List(&dialog, "List"); }
    // Enabled states of Edit, Delete, Up and Down.
    std::vector<bool> Enabled() {
        return {Button(&dialog, "Edit")->isEnabled(), Button(&dialog, "Delete")->isEnabled(),
                Button(&dialog, "Up")->isEnabled(), Button(&dialog, "Down")->isEnabled()};
    }
    // The edit-category dialog, when it opens next, gets these texts and Ok.
    void NextEdit(const QString& name, const QString& weight, bool ok = true) {
        // Call this before the click that opens the editor, since that click returns only once the
        // editor has closed again. The texts are captured by value because the lambda runs after
        // NextEdit has returned. The comment field is left alone, so an edited category keeps its
        // comment.
        WhenOpen(&editor, [this, name, weight, ok] {
            Type(Edit(&editor, "Name"), name);
            Type(Edit(&editor, "Weight"), weight);
            Click(Button(&editor, ok ? "Ok" : "Cancel"));
        });
    }

    TArray table{&TCategory::Class};
    // Declared before dialog, which gets its address: members are built in this order and
    // destroyed in reverse, so the editor outlives the dialog that points to it.
    zorvan::TfrmEditCat editor;
    zorvan::TfrmCategory dialog{&editor};
    Messages messages;
};

// The same dialog object is opened twice, to show that neither the working copy nor the selection
// carries over. WorkTable holds the three entries while the dialog is open and none once it has
// closed.
TEST_F(CategoryTest, OpensWithTheTableAndNothingSelected) {
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Category table");
        EXPECT_EQ(Rows(), (std::vector<Row>{{"Work", "paid", "50%"},
                                            {"Sleep", "", "0%"},
                                            {"Chores", "at home", "-25%"}}));
        EXPECT_EQ(TheList()->SelectedRow(), -1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
        EXPECT_TRUE(Button(&dialog, "Add")->isEnabled());
        EXPECT_TRUE(Button(&dialog, "Ok")->isDefault());
        EXPECT_EQ(dialog.WorkTable.Count(), 3);
        ClickRow(TheList(), 1);
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Accepted);
    EXPECT_EQ(dialog.WorkTable.Count(), 0);
    // A row selected at the last closing is not selected at the next opening.
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(TheList()->SelectedRow(), -1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
        Click(Button(&dialog, "Cancel"));
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Rejected);
}

// The list goes from Work, Sleep, Chores to Work, Sleep, Chores, Reading; row 0 becomes Job and
// moves down to give Sleep, Job, Chores, Reading; deleting row 2 removes Chores. Down needs no new
// click on a row, as Edit leaves the selection on Job.
TEST_F(CategoryTest, OkWritesTheListBackInItsOrder) {
    WhenOpen(&dialog, [&] {
        NextEdit("Reading", "20");
        Click(Button(&dialog, "Add"));
        ClickRow(TheList(), 0);
        NextEdit("Job", "60");
        Click(Button(&dialog, "Edit"));
        Click(Button(&dialog, "Down"));
        ClickRow(TheList(), 2);
        Click(Button(&dialog, "Delete"));
        EXPECT_EQ(Rows(),
                  (std::vector<Row>{
                      {"Sleep", "", "0%"}, {"Job", "paid", "60%"}, {"Reading", "", "20%"}}));
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Accepted);
    EXPECT_EQ(Contents(table),
              (std::vector<Row>{{"Sleep", "", "0"}, {"Job", "paid", "60"}, {"Reading", "", "20"}}));
    EXPECT_EQ(dialog.WorkTable.Count(), 0);
}

TEST_F(CategoryTest, OkWithoutChangesKeepsTheTable) {
    // Return pressed in the list reaches Ok, the default button.
    WhenOpen(&dialog, [&] { QTest::keyClick(TheList(), Qt::Key_Return); });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Accepted);
    EXPECT_EQ(Contents(table),
              (std::vector<Row>{
                  {"Work", "paid", "50"}, {"Sleep", "", "0"}, {"Chores", "at home", "-25"}}));
}

// The parameter picks the way of closing: 0 is the Cancel button, 1 the Escape key, and 2 the
// close box.
class CategoryCancel : public CategoryTest, public ::testing::WithParamInterface<int> {};

TEST_P(CategoryCancel, DiscardsEveryChangeOfTheOpening) {
    // A copy of the values, taken before the dialog opens, so later changes to the table can't
    // alter what it is compared with.
    const std::vector<Row> before = Contents(table);
    // Makes one change of each kind, an addition, an edit, a move and a deletion, so a command
    // that wrote straight to the table would show up in the comparison after closing.
    WhenOpen(&dialog, [&] {
        NextEdit("Reading", "20");
        Click(Button(&dialog, "Add"));
        ClickRow(TheList(), 0);
        NextEdit("Job", "60");
        Click(Button(&dialog, "Edit"));
        Click(Button(&dialog, "Down"));
        ClickRow(TheList(), 2);
        Click(Button(&dialog, "Delete"));
        ASSERT_EQ(TheList()->rowCount(), 3);
        switch (GetParam()) {
        case 0:
            Click(Button(&dialog, "Cancel"));
            break;
        case 1:
            QTest::keyClick(TheList(), Qt::Key_Escape);
            break;
        default:
            dialog.close(); // the close box
            break;
        }
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Rejected);
    EXPECT_EQ(Contents(table), before);
    EXPECT_EQ(dialog.WorkTable.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ButtonEscapeCloseBox, CategoryCancel, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 0   ? "CancelButton"
                                                : info.param == 1 ? "Escape"
                                                                  : "CloseBox");
                         });

// Cancelling the editor has to leave both the list and WorkTable at three entries. Ok is then used
// to close, because Cancel would hide an entry left over in the working copy.
TEST_F(CategoryTest, AddThenCancelLeavesNothingBehind) {
    WhenOpen(&dialog, [&] {
        NextEdit("Reading", "20", false);
        Click(Button(&dialog, "Add"));
        EXPECT_EQ(TheList()->rowCount(), 3);
        EXPECT_EQ(dialog.WorkTable.Count(), 3);
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Accepted);
    EXPECT_EQ(table.Count(), 3);
}

// The 40 extra categories make 43 rows, numbered 0 to 42, so the new one gets row 43. With that
// many rows the list has to scroll to show it, which a table of three would not prove.
TEST_F(CategoryTest, AddSelectsAndShowsTheNewLastRow) {
    for (int i = 0; i < 40; ++i)
        Add("Category " + std::to_string(i), "", i);
    WhenOpen(&dialog, [&] {
        NextEdit("Newest", "-5");
        Click(Button(&dialog, "Add"));
        const int last = TheList()->rowCount() - 1;
        EXPECT_EQ(last, 43);
        EXPECT_EQ(TheList()->Text(last, 0), "Newest");
        EXPECT_EQ(TheList()->Text(last, 2), "-5%");
        EXPECT_EQ(TheList()->SelectedRow(), last);
        EXPECT_EQ(TheList()->currentRow(), last);
        // The whole cell has to lie inside the viewport; a row cut off at the edge fails.
        EXPECT_TRUE(TheList()->viewport()->rect().contains(
            TheList()->visualRect(TheList()->model()->index(last, 0))));
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false}));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(table.At<TCategory>(43)->Name, "Newest");
}

// Runs the same edit twice, first cancelled and then accepted, so the unchanged row after the
// first can't come from an editor that ignores its input.
TEST_F(CategoryTest, EditCancelChangesNothingAndKeepsTheSelection) {
    WhenOpen(&dialog, [&] {
        ClickRow(TheList(), 1);
        NextEdit("Nap", "10", false);
        Click(Button(&dialog, "Edit"));
        EXPECT_EQ(TheList()->Text(1, 0), "Sleep");
        EXPECT_EQ(TheList()->SelectedRow(), 1);
        NextEdit("Nap", "10");
        Click(Button(&dialog, "Edit"));
        EXPECT_EQ(TheList()->RowTexts(1), (QStringList{"Nap", "", "10%"}));
        EXPECT_EQ(TheList()->SelectedRow(), 1);
        Click(Button(&dialog, "Cancel"));
    });
    dialog.EditCategories(table);
}

// The edit dialog compares a name with the working copy as it stands.
TEST_F(CategoryTest, ANameIsCheckedAgainstTheWorkingCopy) {
    WhenOpen(&dialog, [&] {
        // After the deletion Sleep stands in row 0 and takes the freed name. The final table shows
        // that it is still the old Sleep: its comment is empty, where the deleted Work had "paid".
        ClickRow(TheList(), 0);
        Click(Button(&dialog, "Delete"));
        // "Work" is free again within this opening.
        ClickRow(TheList(), 0);
        NextEdit("Work", "1");
        Click(Button(&dialog, "Edit"));
        EXPECT_EQ(TheList()->Text(0, 0), "Work");
        // and "Chores" is still taken.
        WhenOpen(&editor, [&] {
            Type(Edit(&editor, "Name"), "Chores");
            Click(Button(&editor, "Ok"));
            // The delete question came first and is still in Shown, so the refusal is looked up
            // from the end.
            EXPECT_EQ(messages.Shown.back().text, "Duplicate category name!");
            Click(Button(&editor, "Cancel"));
        });
        Click(Button(&dialog, "Add"));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(Contents(table), (std::vector<Row>{{"Work", "", "1"}, {"Chores", "at home", "-25"}}));
}

// Table size, row to delete and row expected to be selected afterwards, where -1 means that no row
// is left to select.
struct DeleteCase {
    int rows;
    int deleted;
    int selectedAfter;
};

class CategoryDelete : public CategoryTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CategoryDelete, AsksAndSelectsTheRowInThePlaceOfTheDeletedOne) {
    const DeleteCase& c = GetParam();
    // Trimmed from the end, so the remaining rows keep their numbers and names.
    while (table.Count() > c.rows)
        table.Delete(table.Count() - 1);
    WhenOpen(&dialog, [&] {
        const std::string name = TheList()->Text(c.deleted, 0).toStdString();
        // The name is read before the deletion, when rows behind the deleted one still stand one
        // place further down. Deleting row 1 of 3 should select row 1, which is row 1 + 1 = 2
        // beforehand. Deleting row 2 should select row 1, which does not shift, so 1 + 0 = 1.
        const std::string next =
            c.selectedAfter >= 0
                ? TheList()->Text(c.selectedAfter + (c.deleted <= c.selectedAfter), 0).toStdString()
                : "";
        ClickRow(TheList(), c.deleted);
        Click(Button(&dialog, "Delete"));
        // No answer is queued, so the delete goes through on the answer Messages gives by itself.
        ASSERT_EQ(messages.Shown.size(), 1u);
        const platform::Message& m = messages.Shown[0];
        EXPECT_EQ(m.text.toStdString(), "Delete a category \"" + name + "\"?");
        EXPECT_EQ(m.caption, "Category");
        EXPECT_EQ(m.icon, platform::Icon::Question);
        EXPECT_EQ(m.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(m.defaultAnswer, platform::Answer::Yes);
        EXPECT_EQ(TheList()->rowCount(), c.rows - 1);
        EXPECT_EQ(dialog.WorkTable.Count(), c.rows - 1);
        EXPECT_EQ(TheList()->SelectedRow(), c.selectedAfter);
        EXPECT_EQ(TheList()->SelectedCount(), c.selectedAfter >= 0 ? 1 : 0);
        if (c.selectedAfter >= 0)
            EXPECT_EQ(TheList()->Text(c.selectedAfter, 0).toStdString(), next);
        else
            EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(table.Count(), c.rows - 1);
}

INSTANTIATE_TEST_SUITE_P(LastMiddleOnly, CategoryDelete,
                         ::testing::Values(DeleteCase{3, 2, 1}, DeleteCase{3, 1, 1},
                                           DeleteCase{3, 0, 0}, DeleteCase{1, 0, -1}),
                         [](const auto& info) {
                             return "Row" + std::to_string(info.param.deleted) + "Of" +
                                    std::to_string(info.param.rows);
                         });

// Row 0 is tried three times: No keeps Work, Yes deletes it, and Cancel deletes Sleep, which has
// moved up. Chores is left. Code that tested for Yes instead of for No would fail at the third
// case.
TEST_F(CategoryTest, EveryAnswerButNoDeletes) {
    struct {
        platform::Answer answer;
        int rowsAfter;
    } cases[] = {
        {platform::Answer::No, 3}, {platform::Answer::Yes, 2}, {platform::Answer::Cancel, 1}};
    WhenOpen(&dialog, [&] {
        for (const auto& c : cases) {
            // Queued ahead of the click, because the question is asked and answered before Click
            // returns.
            messages.Answers.push_back(c.answer);
            ClickRow(TheList(), 0);
            Click(Button(&dialog, "Delete"));
            EXPECT_EQ(TheList()->rowCount(), c.rowsAfter);
            EXPECT_EQ(dialog.WorkTable.Count(), c.rowsAfter);
        }
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(Contents(table), (std::vector<Row>{{"Chores", "at home", "-25"}}));
}

TEST_F(CategoryTest, UpAndDownMoveTheSelectedCategoryAndFollowIt) {
    WhenOpen(&dialog, [&] {
        ClickRow(TheList(), 0);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, true}));
        Click(Button(&dialog, "Down"));
        EXPECT_EQ(ColumnTexts(TheList()), (std::vector<std::string>{"Sleep", "Work", "Chores"}));
        EXPECT_EQ(TheList()->SelectedRow(), 1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true}));
        Click(Button(&dialog, "Down"));
        EXPECT_EQ(TheList()->SelectedRow(), 2);
        // The whole entry moves, comment and weight included, and not just its name.
        EXPECT_EQ(TheList()->RowTexts(2), (QStringList{"Work", "paid", "50%"}));
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false}));
        Click(Button(&dialog, "Up"));
        Click(Button(&dialog, "Up"));
        Click(Button(&dialog, "Up")); // disabled at the top
        EXPECT_EQ(ColumnTexts(TheList()), (std::vector<std::string>{"Work", "Sleep", "Chores"}));
        EXPECT_EQ(TheList()->SelectedRow(), 0);
        // Chores is moved from the last row to the middle, so the table written back differs from
        // the one the dialog opened with.
        ClickRow(TheList(), 2);
        Click(Button(&dialog, "Up"));
        EXPECT_EQ(TheList()->SelectedRow(), 1);
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(Contents(table),
              (std::vector<Row>{
                  {"Work", "paid", "50"}, {"Chores", "at home", "-25"}, {"Sleep", "", "0"}}));
}

TEST_F(CategoryTest, ASingleRowCanMoveNowhere) {
    // Deleted from the back, since removing row 1 first would move Chores into its place and leave
    // no row 2.
    table.Delete(2);
    table.Delete(1);
    WhenOpen(&dialog, [&] {
        ClickRow(TheList(), 0);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false}));
        Click(Button(&dialog, "Cancel"));
    });
    dialog.EditCategories(table);
}

TEST_F(CategoryTest, KeysInTheList) {
    HelpLog help;
    WhenOpen(&dialog, [&] {
        QWidget* list = TheList();
        // Space and a double click edit the selected row.
        ClickRow(TheList(), 1);
        // Each key that opens the editor needs its own NextEdit, registered before the key is
        // sent.
        NextEdit("Nap", "5");
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(TheList()->Text(1, 0), "Nap");
        NextEdit("Siesta", "6");
        DoubleClickRow(TheList(), 1);
        EXPECT_EQ(TheList()->Text(1, 0), "Siesta");
        // Insert adds.
        NextEdit("Reading", "7");
        QTest::keyClick(list, Qt::Key_Insert);
        EXPECT_EQ(TheList()->rowCount(), 4);
        EXPECT_EQ(TheList()->SelectedRow(), 3);
        // Delete deletes, when it comes up.
        QTest::keyPress(list, Qt::Key_Delete);
        EXPECT_EQ(TheList()->rowCount(), 4);
        QTest::keyRelease(list, Qt::Key_Delete);
        EXPECT_EQ(TheList()->rowCount(), 3);
        // One question for one press and release: the press alone neither deleted nor asked.
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].text, "Delete a category \"Reading\"?");
        // Modifiers do not matter.
        QTest::keyClick(list, Qt::Key_F1, Qt::ControlModifier);
        // F1 also works when a button gets the key, so two requests are expected in the log.
        QTest::keyClick(Button(&dialog, "Add"), Qt::Key_F1);
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[0], std::make_pair(static_cast<const void*>(&dialog), 6));
    EXPECT_EQ(Contents(table),
              (std::vector<Row>{
                  {"Work", "paid", "50"}, {"Siesta", "", "6"}, {"Chores", "at home", "-25"}}));
}

// The buttons are disabled without a selection and would swallow a click, so the handlers are
// called directly. Each must check for itself that a row is selected.
TEST_F(CategoryTest, CommandsWithoutASelectionDoNothing) {
    WhenOpen(&dialog, [&] {
        MustNotOpen(&editor);
        QTest::keyClick(TheList(), Qt::Key_Delete);
        dialog.EditClick();
        dialog.DeleteClick();
        dialog.UpClick();
        dialog.DownClick();
        // Five pixels above the bottom edge lies below the three rows, so this double click hits
        // no row and must not open the editor.
        QTest::mouseDClick(TheList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(5, TheList()->viewport()->height() - 5));
        EXPECT_TRUE(messages.Shown.empty());
        EXPECT_EQ(ColumnTexts(TheList()), (std::vector<std::string>{"Work", "Sleep", "Chores"}));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    // Handles events still posted after closing, while the editor and the dialog exist.
    QCoreApplication::processEvents();
}

// An Escape pressed in the question box can be released once the dialog has the focus again. Only
// that release is sent here, without a press, and it must not close the dialog. In CategoryCancel
// the full press and release does close it.
TEST_F(CategoryTest, EscapeThatAnsweredTheDeleteQuestionDoesNotCloseTheDialog) {
    WhenOpen(&dialog, [&] {
        messages.Answers.push_back(platform::Answer::No);
        ClickRow(TheList(), 0);
        Click(Button(&dialog, "Delete"));
        QTest::keyRelease(TheList(), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCategories(table), QDialog::Accepted);
}

// A renamed category is not renamed in the records and compounds that name
// it: they name a missing category from then on.
TEST_F(CategoryTest, RenamingLeavesRecordsAndCompoundMembersWithTheOldName) {
    zorvan::TTimeArray day;
    auto* record = day.At<zorvan::TRecord>(day.Add());
    record->Name = "Work";
    // Times are minutes from midnight: 8 * 60 = 480 and 9 * 60 + 30 = 570, which gives the
    // duration of 90 expected below.
    record->Start = 8 * 60;
    record->Stop = 9 * 60 + 30;
    TArray compounds{&zorvan::TCombined::Class};
    auto* compound = compounds.At<zorvan::TCombined>(compounds.Add());
    compound->Name = "Busy";
    compound->Members = {"Work", "Chores"};

    WhenOpen(&dialog, [&] {
        ClickRow(TheList(), 0);
        NextEdit("Job", "50");
        Click(Button(&dialog, "Edit"));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCategories(table);
    EXPECT_EQ(table.At<TCategory>(0)->Name, "Job");
    EXPECT_EQ(record->Name, "Work");
    EXPECT_EQ(compound->Members, (std::vector<std::string>{"Work", "Chores"}));

    // With Work gone from the table, the record matches no category. Its weight becomes 0 but its
    // 90 minutes still count, in a total without a name.
    zorvan::CalculateDay(day, table);
    EXPECT_EQ(record->Weight, 0);
    EXPECT_EQ(record->Duration, 90);
    ASSERT_EQ(day.Totals->Count(), 1);
    auto* total = day.Totals->At<zorvan::TCategoryData>(0);
    EXPECT_EQ(total->Name, "");
    EXPECT_EQ(total->Weight, 0);
    EXPECT_EQ(total->Duration, 90);
}

} // namespace
