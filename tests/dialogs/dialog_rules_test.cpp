// Rules that every dialog of the program keeps alike, tried on each dialog in
// turn: the texts the dialog puts into its fields, and the keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "categories/compcat.h"
#include "categories/editcat.h"
#include "categories/support.h"
#include "data/util.h"
#include "dialogs/editday.h"

using namespace cattest;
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
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
