// The compound categories dialog with its name and member dialogs: the
// working copy, the two lists and their buttons, the checks of the small
// dialogs, and the keys.
#include "categories/combine.h"

#include "categories/EditMember.h"
#include "categories/compcat.h"
#include "support/dialogs.h"
#include "support/param_name.h"

#include <QGroupBox>

using namespace dialogtest;
using zorvan::TArray;
using zorvan::TCategoryData;
using zorvan::TCombined;

namespace {

using Compounds = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Fixture for three dialogs that work together: the compound list opens one for names and one for
// members. Compounds are what gets edited; categories are the names a member can be chosen from.
// Tests of the whole go through EditCompounds, while those of a small dialog set its fields
// themselves and call exec.
class CombTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddCompound("Alpha", {"Work", "Sleep"});
        AddCompound("Beta", {"Read"});
        AddCompound("Gamma", {});
        // The position in this list is the entry number used throughout: Work 0, Sleep 1, Read 2,
        // Play 3, WORK 4. WORK differs from Work in letter case alone, to tell exact comparisons
        // from those that ignore case.
        for (const char* name : {"Work", "Sleep", "Read", "Play", "WORK"})
            categories.At<TCategoryData>(categories.Add())->Name = name;
        // The dialog keeps a pointer to the list, so a category added or cleared later in a test
        // is seen by it.
        dialog.CategoryList = &categories;
    }
    void AddCompound(const std::string& name, std::vector<std::string> members) {
        auto* c = compounds.At<TCombined>(compounds.Add());
        c->Name = name;
        c->Members = std::move(members);
    }
    // Copies names and members in table order, so a result taken before a dialog opens does not
    // change with the table.
    static Compounds Contents(const TArray& t) {
        Compounds out;
        for (int i = 0; i < t.Count(); ++i)
            out.emplace_back(t.Get(i)->Name, t.At<TCombined>(i)->Members);
        return out;
    }
    platform::ListView* Left() { return List(&dialog, "List"); }
    // The member list goes by the name "Category", as does the combo box in the member dialog; the
    // two are told apart by the dialog they are looked up in.
    platform::ListView* Right() { return List(&dialog, "Category"); }
    QString Caption() { return Find<QGroupBox>(&dialog, "Selected")->title(); }
    // Enabled states of Edit, Delete, AddItem, EditItem, DelItem.
    std::vector<bool> Enabled() {
        std::vector<bool> out;
        for (const char* b : {"Edit", "Delete", "AddItem", "EditItem", "DelItem"})
            out.push_back(Button(&dialog, b)->isEnabled());
        return out;
    }
    // The state without a chosen compound. Current and CurrentIndex have to be reset together with
    // the display, as the member commands work on the compound they name.
    void ExpectEmptyRightSide() {
        EXPECT_EQ(Caption(), "Items - [no category selected]");
        EXPECT_EQ(Right()->rowCount(), 0);
        EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, false}));
        EXPECT_EQ(dialog.Current, nullptr);
        EXPECT_EQ(dialog.CurrentIndex, -1);
    }
    // The compound name dialog, when it opens next, gets this name and Ok.
    void NextName(const QString& name, bool ok = true) {
        // Registered ahead of the click that opens the name dialog. Name and ok are captured by
        // value, since the lambda runs after this method has returned.
        WhenOpen(&names, [this, name, ok] {
            Type(Edit(&names, "Name"), name);
            Click(Button(&names, ok ? "Ok" : "Cancel"));
        });
    }
    // The member dialog, when it opens next, gets entry and Ok.
    void NextMember(int entry, bool ok = true) {
        WhenOpen(&members, [this, entry, ok] {
            // Entry is a position in categories, not in the members of the compound.
            Choose(Find<QComboBox>(&members, "Category"), entry);
            Click(Button(&members, ok ? "Ok" : "Cancel"));
        });
    }

    TArray compounds{&TCombined::Class};
    zorvan::TReport categories{&TCategoryData::Class};
    zorvan::TfrmCompCat names;
    zorvan::TfrmEditMember members;
    // Comes after names and members, whose addresses it is given, so that both exist when it is
    // built and until it is destroyed.
    zorvan::TfrmComb dialog{&names, &members};
    Messages messages;
};

// Follows the buttons through the levels of selection. Without a compound none of the five is
// enabled; with one, Edit, Delete and AddItem are; EditItem and DelItem need a selected member as
// well. Changing the compound drops the member selection, so those two go off again.
TEST_F(CombTest, OpensWithTheCompoundsAndTheEmptyRightSide) {
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Compound categories");
        EXPECT_EQ(ColumnTexts(Left()), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        EXPECT_EQ(Left()->SelectedRow(), -1);
        ExpectEmptyRightSide();
        EXPECT_EQ(dialog.focusWidget(), Left());
        EXPECT_TRUE(Button(&dialog, "Ok")->isDefault());
        ClickRow(Left(), 0);
        EXPECT_EQ(Caption(), "Items - [Alpha]");
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Sleep"}));
        EXPECT_EQ(dialog.CurrentIndex, 0);
        // Current points into WorkTable and not into the caller's table. Member edits therefore
        // stay in the copy until Ok.
        EXPECT_EQ(dialog.Current, dialog.WorkTable.Get(0));
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false, false}));
        ClickRow(Right(), 1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true, true}));
        // Another compound: its members, none selected.
        ClickRow(Left(), 1);
        EXPECT_EQ(Caption(), "Items - [Beta]");
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Read"}));
        EXPECT_EQ(Right()->SelectedRow(), -1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false, false}));
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCompounds(compounds), QDialog::Accepted);
    EXPECT_EQ(Contents(compounds),
              (Compounds{{"Alpha", {"Work", "Sleep"}}, {"Beta", {"Read"}}, {"Gamma", {}}}));
}

// New selects the compound it adds, so the two AddItem clicks go to Delta without a click on its
// row. Afterwards Alpha gets a changed member and Beta in row 1 is deleted, which leaves Alpha,
// Gamma and Delta in that order.
TEST_F(CombTest, OkWritesBackTheWorkingCopy) {
    WhenOpen(&dialog, [&] {
        NextName("Delta");
        Click(Button(&dialog, "New"));
        EXPECT_EQ(Caption(), "Items - [Delta]");
        NextMember(3); // Play
        Click(Button(&dialog, "AddItem"));
        NextMember(2); // Read
        Click(Button(&dialog, "AddItem"));
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Play", "Read"}));
        EXPECT_EQ(Right()->SelectedRow(), 1);
        ClickRow(Left(), 0);
        ClickRow(Right(), 0);
        NextMember(4); // WORK replaces Work: the same member at its own place
        Click(Button(&dialog, "EditItem"));
        EXPECT_EQ(Right()->Text(0, 0), "WORK");
        ClickRow(Left(), 1);
        Click(Button(&dialog, "Delete"));
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCompounds(compounds), QDialog::Accepted);
    EXPECT_EQ(
        Contents(compounds),
        (Compounds{{"Alpha", {"WORK", "Sleep"}}, {"Gamma", {}}, {"Delta", {"Play", "Read"}}}));
}

class CombCancel : public CombTest, public ::testing::WithParamInterface<int> {};

// Members are a list inside each compound, so the working copy needs lists of its own. Alpha goes
// from Work, Sleep to Work, Sleep, Play and then, with row 0 deleted, to Sleep, Play; none of it
// may show in the caller's table after closing.
TEST_P(CombCancel, DiscardsEveryChangeMembersIncluded) {
    const Compounds before = Contents(compounds);
    WhenOpen(&dialog, [&] {
        NextName("Delta");
        Click(Button(&dialog, "New"));
        ClickRow(Left(), 0);
        NextName("Omega");
        Click(Button(&dialog, "Edit"));
        NextMember(3);
        Click(Button(&dialog, "AddItem"));
        ClickRow(Right(), 0);
        Click(Button(&dialog, "DelItem"));
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Sleep", "Play"}));
        ClickRow(Left(), 1);
        Click(Button(&dialog, "Delete"));
        // The three ways to close without Ok: the Cancel button, the Escape key and the close box.
        // All have to end in Rejected.
        switch (GetParam()) {
        case 0:
            Click(Button(&dialog, "Cancel"));
            break;
        case 1:
            QTest::keyClick(Left(), Qt::Key_Escape);
            break;
        default:
            dialog.close();
            break;
        }
    });
    EXPECT_EQ(dialog.EditCompounds(compounds), QDialog::Rejected);
    EXPECT_EQ(Contents(compounds), before);
}

INSTANTIATE_TEST_SUITE_P(ButtonEscapeCloseBox, CombCancel, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 0   ? "CancelButton"
                                                : info.param == 1 ? "Escape"
                                                                  : "CloseBox");
                         });

// Both the compound and the member are given up in their small dialogs. Closing with Ok then
// writes the working copy back, so anything left over in it would reach the table.
TEST_F(CombTest, NewAndAddItemFollowedByCancelLeaveNothingBehind) {
    WhenOpen(&dialog, [&] {
        NextName("Delta", false);
        Click(Button(&dialog, "New"));
        EXPECT_EQ(Left()->rowCount(), 3);
        EXPECT_EQ(dialog.WorkTable.Count(), 3);
        ClickRow(Left(), 0);
        NextMember(3, false);
        Click(Button(&dialog, "AddItem"));
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Sleep"}));
        // The list on screen could be right while the data is not, so the members of the working
        // copy are compared too.
        EXPECT_EQ(dialog.Current->Members, (std::vector<std::string>{"Work", "Sleep"}));
        Click(Button(&dialog, "Ok"));
    });
    EXPECT_EQ(dialog.EditCompounds(compounds), QDialog::Accepted);
    EXPECT_EQ(Contents(compounds),
              (Compounds{{"Alpha", {"Work", "Sleep"}}, {"Beta", {"Read"}}, {"Gamma", {}}}));
}

// Works down from three compounds to none. Deleting Gamma in the last row moves the selection up
// to Beta in row 1; deleting Alpha in row 0 lets Beta move into row 0, where the selection stays;
// deleting Beta leaves nothing to select. The right side has to follow each time.
TEST_F(CombTest, DeletingTheLastCompoundSelectsTheNewLastOne) {
    WhenOpen(&dialog, [&] {
        ClickRow(Left(), 2);
        Click(Button(&dialog, "Delete"));
        ASSERT_EQ(messages.Shown.size(), 1u);
        const platform::Message& m = messages.Shown[0];
        EXPECT_EQ(m.text, "Delete a compound category \"Gamma\"?");
        EXPECT_EQ(m.caption, "Compound category");
        EXPECT_EQ(m.icon, platform::Icon::Question);
        EXPECT_EQ(m.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(m.defaultAnswer, platform::Answer::Yes);
        EXPECT_EQ(Left()->SelectedRow(), 1);
        EXPECT_EQ(Left()->currentRow(), 1);
        EXPECT_EQ(Caption(), "Items - [Beta]");
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Read"}));
        EXPECT_EQ(dialog.Current, dialog.WorkTable.Get(1));
        // A middle one: the one that moves into its place.
        ClickRow(Left(), 0);
        Click(Button(&dialog, "Delete"));
        EXPECT_EQ(Left()->SelectedRow(), 0);
        EXPECT_EQ(Caption(), "Items - [Beta]");
        // The only one.
        Click(Button(&dialog, "Delete"));
        EXPECT_EQ(Left()->rowCount(), 0);
        EXPECT_EQ(Left()->SelectedRow(), -1);
        ExpectEmptyRightSide();
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    EXPECT_EQ(compounds.Count(), 0);
}

TEST_F(CombTest, AnswerNoKeepsTheCompoundAndTheMember) {
    WhenOpen(&dialog, [&] {
        // Used up in the order of the questions: the first for the compound, the second for the
        // member.
        messages.Answers = {platform::Answer::No, platform::Answer::No};
        ClickRow(Left(), 0);
        Click(Button(&dialog, "Delete"));
        ClickRow(Right(), 1);
        Click(Button(&dialog, "DelItem"));
        EXPECT_EQ(messages.Texts(),
                  (std::vector<std::string>{"Delete a compound category \"Alpha\"?",
                                            "Delete a category item \"Sleep\"?"}));
        EXPECT_EQ(messages.Shown[1].caption, "Category item");
        EXPECT_EQ(Left()->rowCount(), 3);
        EXPECT_EQ(Right()->rowCount(), 2);
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    EXPECT_EQ(compounds.At<TCombined>(0)->Members, (std::vector<std::string>{"Work", "Sleep"}));
}

// Row 0 stays selected when Sleep moves up into it, so a second click on DelItem needs no new
// selection. With the last member gone EditItem and DelItem go off, while AddItem stays on because
// Alpha itself is still selected.
TEST_F(CombTest, DeletingMembersSelectsTheNextAndFinallyNone) {
    WhenOpen(&dialog, [&] {
        ClickRow(Left(), 0);
        ClickRow(Right(), 0);
        Click(Button(&dialog, "DelItem"));
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Sleep"}));
        EXPECT_EQ(Right()->SelectedRow(), 0);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true, true}));
        Click(Button(&dialog, "DelItem"));
        EXPECT_EQ(Right()->rowCount(), 0);
        EXPECT_EQ(Right()->SelectedRow(), -1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false, false}));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    EXPECT_TRUE(compounds.At<TCombined>(0)->Members.empty());
}

TEST_F(CombTest, SelectIndexChoosesTheCompoundOfOneOpeningOnly) {
    // 2 and 0 are rows of the list, 3 is one past its end and -5 is negative. The last two must
    // open the dialog as if no index had been set.
    for (int32_t index : {2, 0, 3, -5}) {
        SCOPED_TRACE(index);
        dialog.SelectIndex = index;
        WhenOpen(&dialog, [&] {
            const bool valid = index >= 0 && index < 3;
            EXPECT_EQ(Left()->SelectedRow(), valid ? index : -1);
            EXPECT_EQ(dialog.CurrentIndex, valid ? index : -1);
            if (index == 0) {
                EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Sleep"}));
            }
            Click(Button(&dialog, "Cancel"));
        });
        dialog.EditCompounds(compounds);
        // Set back to -1 by the opening that used it. The second opening, with nothing set in
        // between, shows that the choice does not last.
        EXPECT_EQ(dialog.SelectIndex, -1);
        WhenOpen(&dialog, [&] {
            EXPECT_EQ(Left()->SelectedRow(), -1);
            ExpectEmptyRightSide();
            Click(Button(&dialog, "Cancel"));
        });
        dialog.EditCompounds(compounds);
    }
}

// The accepted rename fills the right side anew: the caption shows the new name and the members
// stay, but the member selected before is no longer selected.
TEST_F(CombTest, RenamingShowsTheNewNameAndNoSelectedMember) {
    WhenOpen(&dialog, [&] {
        ClickRow(Left(), 0);
        ClickRow(Right(), 0);
        NextName("Omega");
        Click(Button(&dialog, "Edit"));
        EXPECT_EQ(Left()->Text(0, 0), "Omega");
        EXPECT_EQ(Left()->SelectedRow(), 0);
        EXPECT_EQ(Caption(), "Items - [Omega]");
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Sleep"}));
        EXPECT_EQ(Right()->SelectedRow(), -1);
        EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false, false}));
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    EXPECT_EQ(compounds.Get(0)->Name, "Omega");
}

// Runs the keys on both lists in one opening, each step building on the last. Insert, Space,
// double click and Delete act on compounds in the left list and on members in the right one, which
// is why names and members are prepared in turn.
TEST_F(CombTest, KeysAndDoubleClicks) {
    HelpLog help;
    WhenOpen(&dialog, [&] {
        NextName("Delta");
        QTest::keyClick(Left(), Qt::Key_Insert);
        EXPECT_EQ(Left()->SelectedRow(), 3);
        ClickRow(Left(), 0);
        NextName("Omega");
        QTest::keyClick(Left(), Qt::Key_Space);
        EXPECT_EQ(Left()->Text(0, 0), "Omega");
        NextName("Psi");
        DoubleClickRow(Left(), 0);
        EXPECT_EQ(Left()->Text(0, 0), "Psi");
        // Psi is still selected on the left, so Insert in the right list adds Play to it as its
        // third member.
        NextMember(3);
        QTest::keyClick(Right(), Qt::Key_Insert);
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Sleep", "Play"}));
        ClickRow(Right(), 1);
        NextMember(2);
        QTest::keyClick(Right(), Qt::Key_Space);
        EXPECT_EQ(Right()->Text(1, 0), "Read");
        // Entry 1, Sleep, is free again at this point, because the step before replaced it with
        // Read.
        NextMember(1);
        DoubleClickRow(Right(), 1);
        EXPECT_EQ(Right()->Text(1, 0), "Sleep");
        // The double click left row 1 selected, so this removes Sleep and leaves Work and Play.
        QTest::keyClick(Right(), Qt::Key_Delete);
        EXPECT_EQ(ColumnTexts(Right()), (std::vector<std::string>{"Work", "Play"}));
        ClickRow(Left(), 1);
        QTest::keyClick(Left(), Qt::Key_Delete);
        EXPECT_EQ(ColumnTexts(Left()), (std::vector<std::string>{"Psi", "Gamma", "Delta"}));
        QTest::keyClick(Right(), Qt::Key_F1, Qt::AltModifier);
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0], std::make_pair(static_cast<const void*>(&dialog), 10));
    EXPECT_EQ(Contents(compounds),
              (Compounds{{"Psi", {"Work", "Play"}}, {"Gamma", {}}, {"Delta", {}}}));
}

// The handlers are called directly, as their buttons are disabled in this state. Insert is sent to
// the right list alone: there it needs a compound to add to, while in the left list it would
// rightly open the name dialog.
TEST_F(CombTest, CommandsWithoutASelectionDoNothing) {
    WhenOpen(&dialog, [&] {
        MustNotOpen(&names);
        MustNotOpen(&members);
        QTest::keyClick(Left(), Qt::Key_Delete);
        QTest::keyClick(Right(), Qt::Key_Insert);
        dialog.EditClick();
        dialog.DeleteClick();
        dialog.AddItemClick();
        dialog.EditItemClick();
        dialog.DelItemClick();
        EXPECT_TRUE(messages.Shown.empty());
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    // Lets events still posted run before the final count and before the dialogs are destroyed.
    QCoreApplication::processEvents();
    EXPECT_EQ(compounds.Count(), 3);
}

// ---- the compound name dialog ----

struct NameCase {
    // Typed over "Alpha", the name of the compound being edited.
    const char* name;
    const char* message; // empty when accepted
};

// Opens the name dialog by itself. Table, CategoryList and Index have to be set before exec, since
// no compound dialog is there to do it.
class CompCatTest : public CombTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CompCatTest, ChecksTheName) {
    const NameCase& c = GetParam();
    names.Table = &compounds;
    names.CategoryList = &categories;
    // Row 0 is Alpha. That row is left out when the name is compared with the other compounds, so
    // typing "Alpha" again is accepted while "Beta" is refused.
    names.Index = 0;
    WhenOpen(&names, [&] {
        EXPECT_EQ(names.windowTitle(), "Compound category");
        EXPECT_EQ(Edit(&names, "Name")->text(), "Alpha");
        Type(Edit(&names, "Name"), c.name);
        // Ok takes the focus; a refusal gives it back to the name.
        Click(Button(&names, "Ok"));
        // Tests the first character, so an empty message means that the name is accepted and the
        // dialog has closed by itself. After a refusal it stays open and has to be cancelled here,
        // or exec would not return.
        if (*c.message) {
            ASSERT_EQ(messages.Shown.size(), 1u);
            EXPECT_EQ(messages.Shown[0].text, c.message);
            EXPECT_EQ(messages.Shown[0].caption, "Compound category");
            EXPECT_EQ(messages.Shown[0].icon, platform::Icon::Error);
            EXPECT_EQ(names.focusWidget(), Edit(&names, "Name"));
            Click(Button(&names, "Cancel"));
        }
    });
    const int result = names.exec();
    EXPECT_EQ(result, *c.message ? QDialog::Rejected : QDialog::Accepted);
    // An accepted name is written into the table the dialog was given, here the fixture's own; a
    // refused one leaves Alpha in place.
    EXPECT_EQ(compounds.Get(0)->Name, *c.message ? "Alpha" : c.name);
}

// Compound names are compared exactly, so "beta" passes next to "Beta", and a name made of spaces
// is not empty. Members are checked differently: there letter case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, CompCatTest,
    ::testing::Values(NameCase{"", "Enter a compound category name."},
                      NameCase{"Work", "Category name is already in use."},
                      NameCase{"Beta", "Category name is already in use."}, NameCase{"beta", ""},
                      NameCase{"Alpha", ""}, NameCase{"  ", ""},
                      // A category of the table that no closed day uses is free.
                      NameCase{"Chores", ""}),
    [](const auto& info) {
        // Parameter names in googletest may hold letters, digits and underscores only, but the
        // cases include an empty name and one of two spaces. Spelt has to give each a distinct
        // valid text, with "Beta" and "beta" kept apart.
        return testsupport::Spelt(info.param.name) +
               (*info.param.message ? "_Refused" : "_Accepted");
    });

// The row being edited is exempt from the comparison with compounds, but not from the one with
// categories. A category called Alpha therefore blocks Ok although the name was not touched.
TEST_F(CombTest, AnUnchangedNameIsRefusedOnceACategoryOfThatNameAppears) {
    categories.At<TCategoryData>(categories.Add())->Name = "Alpha";
    names.Table = &compounds;
    names.CategoryList = &categories;
    names.Index = 0;
    WhenOpen(&names, [&] {
        Click(Button(&names, "Ok"));
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Category name is already in use."}));
        QTest::keyClick(Edit(&names, "Name"), Qt::Key_Escape);
    });
    EXPECT_EQ(names.exec(), QDialog::Rejected);
}

TEST_F(CombTest, NameDialogKeys) {
    HelpLog help;
    names.Table = &compounds;
    names.CategoryList = &categories;
    names.Index = 1;
    WhenOpen(&names, [&] {
        QTest::keyClick(Edit(&names, "Name"), Qt::Key_F1);
        // Press and release are sent apart to show that the dialog closes on the release and stays
        // open on the press.
        QTest::keyPress(Edit(&names, "Name"), Qt::Key_Escape);
        EXPECT_TRUE(names.isVisible());
        QTest::keyRelease(Edit(&names, "Name"), Qt::Key_Escape);
    });
    EXPECT_EQ(names.exec(), QDialog::Rejected);
    EXPECT_EQ(help.requests, (std::vector<std::pair<const void*, int32_t>>{{&names, 10}}));
}

// ---- the member dialog ----

struct MemberCase {
    int member; // position edited in Alpha's members {Work, Sleep, <new>}
    int entry;  // entry chosen, -1 for none
    // Empty when the choice is accepted.
    const char* message;
};

// Opens the member dialog by itself on one member of Alpha, with CategoryList, Compound and Index
// set by the test.
class EditMemberTest : public CombTest, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(EditMemberTest, ChecksTheChoice) {
    const MemberCase& c = GetParam();
    auto* alpha = compounds.At<TCombined>(0);
    // A blank third member plays the part of one just being added.
    alpha->Members.push_back("");
    const std::vector<std::string> before = alpha->Members;
    members.CategoryList = &categories;
    members.Compound = alpha;
    members.Index = c.member;
    WhenOpen(&members, [&] {
        auto* box = Find<QComboBox>(&members, "Category");
        EXPECT_EQ(members.windowTitle(), "Edit item");
        EXPECT_EQ(box->count(), 5);
        EXPECT_EQ(box->itemText(4), "WORK");
        // Alpha's members Work and Sleep are also entries 0 and 1, so for them the member position
        // and the entry agree. The blank one matches no entry and starts with none chosen.
        EXPECT_EQ(box->currentIndex(), c.member == 2 ? -1 : c.member);
        EXPECT_EQ(members.focusWidget(), box);
        if (c.entry >= 0) Choose(box, c.entry);
        Click(Button(&members, "Ok"));
        if (*c.message) {
            ASSERT_EQ(messages.Shown.size(), 1u);
            EXPECT_EQ(messages.Shown[0].text, c.message);
            EXPECT_EQ(messages.Shown[0].caption, "Category item");
            EXPECT_EQ(messages.Shown[0].icon, platform::Icon::Error);
            EXPECT_EQ(members.focusWidget(), box);
            Click(Button(&members, "Cancel"));
        }
    });
    const int result = members.exec();
    EXPECT_EQ(result, *c.message ? QDialog::Rejected : QDialog::Accepted);
    std::vector<std::string> expected = before;
    // A case with entry -1 has a message, so Get is not called with -1 here. All other members
    // have to stay as they were.
    if (!*c.message) expected[c.member] = categories.Get(c.entry)->Name;
    EXPECT_EQ(alpha->Members, expected);
}

// A choice is refused when another member already has it, ignoring letter case: WORK for the blank
// member collides with Work in position 0. The member being edited is not compared with itself, so
// Work can become WORK in position 0, and Sleep can be confirmed unchanged.
INSTANTIATE_TEST_SUITE_P(Choices, EditMemberTest,
                         ::testing::Values(MemberCase{2, -1, "Select an item category."},
                                           MemberCase{2, 1, "Category name is already in use."},
                                           // Letter case does not make another member.
                                           MemberCase{2, 4, "Category name is already in use."},
                                           MemberCase{1, 0, "Category name is already in use."},
                                           MemberCase{2, 3, ""}, MemberCase{1, 1, ""},
                                           MemberCase{0, 4, ""}, MemberCase{0, 2, ""}),
                         [](const auto& info) {
                             const MemberCase& c = info.param;
                             return "Member" + std::to_string(c.member) + "_Entry" +
                                    (c.entry < 0 ? std::string("None") : std::to_string(c.entry)) +
                                    (*c.message ? "_Refused" : "_Accepted");
                         });

TEST_F(CombTest, AMemberNoLongerFoundOpensWithNoEntryChosen) {
    auto* alpha = compounds.At<TCombined>(0);
    // "Gone" is no category at all, and "work" matches one only if letter case is ignored. Neither
    // may preselect an entry, so Ok has to ask for a choice instead of keeping the old text.
    alpha->Members = {"Gone", "work"};
    members.CategoryList = &categories;
    members.Compound = alpha;
    for (int index : {0, 1}) {
        members.Index = index;
        WhenOpen(&members, [&] {
            // The first selection is exact: "work" is not "Work".
            EXPECT_EQ(Find<QComboBox>(&members, "Category")->currentIndex(), -1);
            Click(Button(&members, "Ok"));
            EXPECT_EQ(messages.Shown.back().text, "Select an item category.");
            QTest::keyClick(Button(&members, "Ok"), Qt::Key_Escape);
        });
        EXPECT_EQ(members.exec(), QDialog::Rejected);
    }
}

TEST_F(CombTest, WithoutCategoriesCompoundsCanBeMadeButNoMembers) {
    // Empties the list the dialog already points to, so the combo box opens with no entries.
    categories.Clear();
    HelpLog help;
    WhenOpen(&dialog, [&] {
        NextName("Delta");
        Click(Button(&dialog, "New"));
        EXPECT_EQ(Left()->rowCount(), 4);
        // Registered inside the running handler of the main dialog, just before AddItem opens the
        // member dialog on top of it.
        WhenOpen(&members, [&] {
            EXPECT_EQ(Find<QComboBox>(&members, "Category")->count(), 0);
            // Return reaches Ok even from the combo box. With nothing chosen it is refused, so the
            // dialog must still be visible.
            QTest::keyClick(Find<QComboBox>(&members, "Category"), Qt::Key_Return);
            EXPECT_TRUE(members.isVisible());
            EXPECT_EQ(messages.Shown.back().text, "Select an item category.");
            QTest::keyClick(Find<QComboBox>(&members, "Category"), Qt::Key_F1);
            Click(Button(&members, "Cancel"));
        });
        Click(Button(&dialog, "AddItem"));
        // Delta is kept as a compound without members, and the cancelled member leaves no blank
        // row behind.
        EXPECT_EQ(Right()->rowCount(), 0);
        Click(Button(&dialog, "Ok"));
    });
    dialog.EditCompounds(compounds);
    EXPECT_EQ(help.requests, (std::vector<std::pair<const void*, int32_t>>{{&members, 10}}));
    ASSERT_EQ(compounds.Count(), 4);
    EXPECT_EQ(compounds.Get(3)->Name, "Delta");
    EXPECT_TRUE(compounds.At<TCombined>(3)->Members.empty());
}

} // namespace
