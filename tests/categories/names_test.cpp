// Names are compared as the user reads them: a diary written in the old 8-bit
// code page holds "Café" as 43 61 66 E9, typed today it is UTF-8, and both
// must count as the same name wherever a dialog asks whether a name is taken.
#include "categories/EditMember.h"
#include "categories/compcat.h"
#include "categories/editcat.h"

#include "support/dialogs.h"

using namespace dialogtest;
using zorvan::TArray;
using zorvan::TCategory;
using zorvan::TCategoryData;
using zorvan::TCombined;

namespace {

const char* const kOldCafe = "Caf\xE9";       // Windows-1252
const char* const kTypedCafe = "Caf\xC3\xA9"; // UTF-8

// Puts the UTF-8 text into the field as typing would (QTest types ASCII only).
void TypeUtf8(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(text));
}

// Types the name into a new category beside a stored one; the message shown.
std::vector<std::string> NewCategory(const char* stored) {
    Messages messages;
    TArray table(&TCategory::Class);
    table.At<TCategory>(table.Add())->Name = stored;
    table.At<TCategory>(table.Add())->Name = "new";
    zorvan::TfrmEditCat dialog;
    WhenOpen(&dialog, [&] {
        TypeUtf8(Edit(&dialog, "Name"), kTypedCafe);
        Click(Button(&dialog, "Ok"));
        if (dialog.isVisible()) Click(Button(&dialog, "Cancel"));
    });
    dialog.EditCategory(&table, 1);
    return messages.Texts();
}

// Types the name into a new compound; the stored name is a category of the
// reports or another compound.
std::vector<std::string> NewCompound(const char* category, const char* compound) {
    Messages messages;
    zorvan::TReport categories(&TCategoryData::Class);
    categories.At<TCategoryData>(categories.Add())->Name = category;
    TArray compounds(&TCombined::Class);
    compounds.At<TCombined>(compounds.Add())->Name = compound;
    compounds.Add();
    zorvan::TfrmCompCat dialog;
    dialog.Table = &compounds;
    dialog.CategoryList = &categories;
    dialog.Index = 1;
    WhenOpen(&dialog, [&] {
        TypeUtf8(Edit(&dialog, "Name"), kTypedCafe);
        Click(Button(&dialog, "Ok"));
        if (dialog.isVisible()) Click(Button(&dialog, "Cancel"));
    });
    dialog.exec();
    return messages.Texts();
}

// Chooses the typed "Café" as a new member beside a stored member.
std::vector<std::string> NewMember(const char* member) {
    Messages messages;
    zorvan::TReport categories(&TCategoryData::Class);
    categories.At<TCategoryData>(categories.Add())->Name = kTypedCafe;
    TCombined compound;
    compound.Members = {member, ""};
    zorvan::TfrmEditMember dialog;
    dialog.CategoryList = &categories;
    dialog.Compound = &compound;
    dialog.Index = 1;
    WhenOpen(&dialog, [&] {
        Choose(Find<QComboBox>(&dialog, "Category"), 0);
        Click(Button(&dialog, "Ok"));
        if (dialog.isVisible()) Click(Button(&dialog, "Cancel"));
    });
    dialog.exec();
    return messages.Texts();
}

TEST(NameComparison, TheSameNameInEitherEncodingIsTaken) {
    using Texts = std::vector<std::string>;
    const Texts duplicate = {"Duplicate category name!"};
    const Texts inUse = {"Category name is already in use."};
    const struct {
        const char* what;
        Texts shown;
        Texts expected;
    } cases[] = {
        {"category beside an 8-bit one", NewCategory(kOldCafe), duplicate},
        {"category beside a UTF-8 one", NewCategory(kTypedCafe), duplicate},
        {"category beside another name", NewCategory("Cafe"), {}},
        {"compound named as an 8-bit category", NewCompound(kOldCafe, "Leisure"), inUse},
        {"compound named as an 8-bit compound", NewCompound("Work", kOldCafe), inUse},
        {"compound beside other names", NewCompound("Work", "Leisure"), {}},
        {"member beside an 8-bit member", NewMember(kOldCafe), inUse},
        {"member beside another member", NewMember("Work"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.what;
}

// What is stored keeps its bytes: confirming an 8-bit name unchanged does
// not rewrite it as UTF-8.
TEST(NameComparison, AnUnchangedNameKeepsItsBytes) {
    Messages messages;
    TArray table(&TCategory::Class);
    table.At<TCategory>(table.Add())->Name = kOldCafe;
    zorvan::TfrmEditCat dialog;
    WhenOpen(&dialog, [&] { Click(Button(&dialog, "Ok")); });
    EXPECT_EQ(dialog.EditCategory(&table, 0), QDialog::Accepted);
    EXPECT_EQ(table.Get(0)->Name, kOldCafe);
    EXPECT_TRUE(messages.Shown.empty());
}

} // namespace
