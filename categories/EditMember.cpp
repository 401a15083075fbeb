/*
 * Lets the user pick a category for one position in a compound's member list. FormShow fills the
 * box and preselects the present member, and FormCloseQuery checks the choice and writes it
 * straight into Compound->Members.
 */
#include "categories/EditMember.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "data/help.h"
#include "platform/text.h"

namespace zorvan {

TfrmEditMember::TfrmEditMember(QWidget* parent) : CategoryDialog(kHelpCompounds, parent) {
    setObjectName("frmEditMember");
    setWindowTitle("Edit item");

    label_ = new QLabel("Category", this);
    Category = new QComboBox(this);
    Category->setObjectName("Category");
    Category->setEditable(false);
    Category->setMaxVisibleItems(50);
    LayOutOneField(label_, Category, 287, 66, Ok, Cancel);
}

void TfrmEditMember::FormShow() {
    Category->clear();
    if (CategoryList)
        for (int32_t i = 0; i < CategoryList->Count(); ++i)
            Category->addItem(platform::Decode(CategoryList->Get(i)->Name));
    std::string member;
    // An Index outside the list leaves member empty instead of reading past the end.
    if (Compound && Index >= 0 && Index < static_cast<int32_t>(Compound->Members.size()))
        member = Compound->Members[Index];
    Category->setCurrentIndex(CategoryList ? CategoryList->IndexOf(member) : -1);
    Category->setFocus();
}

bool TfrmEditMember::FormCloseQuery() {
    // Without a valid position there is nothing to store, so closing is not held up.
    if (!Compound || Index < 0 || Index >= static_cast<int32_t>(Compound->Members.size()))
        return true;
    const QString caption = "Category item";
    const int entry = Category->currentIndex();
    if (!CategoryList || entry < 0 || entry >= CategoryList->Count()) {
        ShowError("Select an item category.", caption);
        Category->setFocus();
        return false;
    }
    // The entry's own bytes, not the text shown, become the member's name.
    const std::string chosen = CategoryList->Get(entry)->Name;
    const QString shown = platform::Decode(chosen);
    // With members "Run" and "Swim" and Index 1, choosing "run" matches position 0 and is refused,
    // while choosing "Swim" again matches its own position and is accepted. Comparing decoded text
    // makes the case rule work on characters, not bytes.
    for (size_t k = 0; k < Compound->Members.size(); ++k) {
        if (shown.compare(platform::Decode(Compound->Members[k]), Qt::CaseInsensitive) != 0)
            continue;
        // Only the first equal member counts, as in a search from the front.
        if (static_cast<int32_t>(k) != Index) {
            ShowError("Category name is already in use.", caption);
            Category->setFocus();
            return false;
        }
        break;
    }
    Compound->Members[Index] = chosen;
    return true;
}

} // namespace zorvan
