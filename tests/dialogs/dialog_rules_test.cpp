// Rules that every dialog of the program keeps alike, tried on each dialog in
// turn: the texts the dialog puts into its fields, and the keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "categories/EditMember.h"
#include "categories/category.h"
#include "categories/combine.h"
#include "categories/compcat.h"
#include "categories/editcat.h"
#include "data/textforms.h"
#include "data/util.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "support/dialogs.h"

using namespace dialogtest;
using zorvan::TArray;
using zorvan::TCategory;
using zorvan::TCategoryData;
using zorvan::TCombined;
using zorvan::TRecord;

namespace {

// A stored text longer than anyone can type into the field.
const std::string kLongText(40000, 'x');

using Steps = std::function<void(QDialog*)>;

// Each opens its dialog on a stored text, runs steps while the dialog is open
// and returns the text as stored afterwards.
std::string RecordComment(const Steps& steps) {
    TArray categories(&TCategory::Class);
    categories.At<TCategory>(categories.Add())->Name = "Work";
    TRecord record;
    record.Name = "Work";
    record.Comment = kLongText;
    zorvan::TfrmEditDay dialog;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    dialog.EditRecord(record, categories);
    return record.Comment;
}

std::string CompoundName(const Steps& steps) {
    TArray compounds(&TCombined::Class);
    compounds.At<TCombined>(compounds.Add())->Name = kLongText;
    zorvan::TReport categories(&TCategoryData::Class);
    zorvan::TfrmCompCat dialog;
    dialog.Table = &compounds;
    dialog.CategoryList = &categories;
    dialog.Index = 0;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    dialog.exec();
    return compounds.Get(0)->Name;
}

std::string CategoryComment(const Steps& steps) {
    TArray categories(&TCategory::Class);
    auto* category = categories.At<TCategory>(categories.Add());
    category->Name = "Work";
    category->Comment = kLongText;
    zorvan::TfrmEditCat dialog;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    dialog.EditCategory(&categories, 0);
    return category->Comment;
}

struct StoredTextCase {
    const char* what;
    std::string (*run)(const Steps& steps);
};

const StoredTextCase kStoredTexts[] = {
    {"record comment", RecordComment},
    {"compound name", CompoundName},
    {"category comment", CategoryComment},
};

// The typing limit bounds what the user types, not what the dialog shows.
TEST(DialogRules, AStoredTextSurvivesOkUnchanged) {
    Messages messages;
    for (const StoredTextCase& c : kStoredTexts) {
        SCOPED_TRACE(c.what);
        const std::string after = c.run([](QDialog* dialog) { Click(Button(dialog, "Ok")); });
        EXPECT_EQ(after.size(), kLongText.size());
        EXPECT_TRUE(after == kLongText);
    }
    EXPECT_TRUE(messages.Shown.empty());
}

// Each runs its dialog on valid contents with steps run while it is open and
// returns the dialog's result.
int RunDay(const Steps& steps) {
    zorvan::TfrmDay dialog;
    dialog.Fill(zorvan::DateToSerial(2026, 12, 14), "trip");
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.exec();
}

int RunRecord(const Steps& steps) {
    TArray categories(&TCategory::Class);
    categories.At<TCategory>(categories.Add())->Name = "Work";
    TRecord record;
    record.Name = "Work";
    zorvan::TfrmEditDay dialog;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.EditRecord(record, categories);
}

int RunEditCategory(const Steps& steps) {
    TArray categories(&TCategory::Class);
    categories.At<TCategory>(categories.Add())->Name = "Work";
    zorvan::TfrmEditCat dialog;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.EditCategory(&categories, 0);
}

int RunCategoryTable(const Steps& steps) {
    TArray categories(&TCategory::Class);
    categories.At<TCategory>(categories.Add())->Name = "Work";
    zorvan::TfrmEditCat editor;
    zorvan::TfrmCategory dialog(&editor);
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.EditCategories(categories);
}

int RunCompounds(const Steps& steps) {
    TArray compounds(&TCombined::Class);
    compounds.At<TCombined>(compounds.Add())->Name = "Leisure";
    zorvan::TfrmCompCat names;
    zorvan::TfrmEditMember members;
    zorvan::TfrmComb dialog(&names, &members);
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.EditCompounds(compounds);
}

int RunCompoundName(const Steps& steps) {
    TArray compounds(&TCombined::Class);
    compounds.At<TCombined>(compounds.Add())->Name = "Leisure";
    zorvan::TfrmCompCat dialog;
    dialog.Table = &compounds;
    dialog.Index = 0;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.exec();
}

int RunMember(const Steps& steps) {
    zorvan::TReport categories(&TCategoryData::Class);
    categories.At<TCategoryData>(categories.Add())->Name = "Work";
    TCombined compound;
    compound.Members = {"Work"};
    zorvan::TfrmEditMember dialog;
    dialog.CategoryList = &categories;
    dialog.Compound = &compound;
    dialog.Index = 0;
    WhenOpen(&dialog, [&] { steps(&dialog); });
    return dialog.exec();
}

struct DialogCase {
    const char* name;
    int (*run)(const Steps& steps);
};

const DialogCase kDialogs[] = {
    {"edit day", RunDay},
    {"edit record", RunRecord},
    {"edit category", RunEditCategory},
    {"category table", RunCategoryTable},
    {"compound categories", RunCompounds},
    {"compound name", RunCompoundName},
    {"member", RunMember},
};

// Enter presses the button that has the focus; the default button, Ok,
// answers it only while no other button has the focus.
TEST(DialogRules, EnterPressesTheFocusedButton) {
    Messages messages;
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        for (const char* focused : {"Cancel", "Ok"}) {
            SCOPED_TRACE(focused);
            const int result = c.run([focused](QDialog* dialog) {
                QPushButton* button = Button(dialog, focused);
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Return);
            });
            EXPECT_EQ(result, focused == std::string("Ok") ? QDialog::Accepted : QDialog::Rejected);
        }
    }
    EXPECT_TRUE(messages.Shown.empty());
}

} // namespace
