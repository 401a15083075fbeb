/*
 * Lets the user name one compound of a table the caller supplies. Showing the dialog puts the
 * decoded name into the field; closing it checks the typed text and stores it in that compound.
 * Both steps look the compound up through Table and Index, so these must keep naming the same row
 * while the dialog is open.
 */
#include "categories/compcat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "data/help.h"
#include "platform/text.h"

namespace zorvan {

TfrmCompCat::TfrmCompCat(QWidget* parent) : CategoryDialog(kHelpCompounds, parent) {
    setObjectName("frmCompCat");
    setWindowTitle("Compound category");

    label_ = new QLabel("Category", this);
    Name = new QLineEdit(this);
    Name->setObjectName("Name");
    platform::LimitTyping(Name);
    LayOutOneField(label_, Name, 287, 67, Ok, Cancel);
}

// Null without a table, and also when the row at Index is not a TCombined, so callers test the
// result.
TCombined* TfrmCompCat::Compound() const {
    return Table ? dynamic_cast<TCombined*>(Table->Get(Index)) : nullptr;
}

void TfrmCompCat::FormShow() {
    const TCombined* compound = Compound();
    platform::SetFieldText(Name, compound ? platform::Decode(compound->Name) : QString());
    platform::SelectFromStart(Name);
    Name->setFocus();
}

// The name is stored only after both checks pass, so a refused text leaves the compound as it was.
bool TfrmCompCat::FormCloseQuery() {
    TCombined* compound = Compound();
    if (!compound) return true;
    const QString caption = "Compound category";
    if (Name->text().isEmpty()) {
        ShowError("Enter a compound category name.", caption);
        Name->setFocus();
        return false;
    }
    // A compound's row in the reports must not be mistaken for a category's.
    if (NameInUse(CategoryList, Name->text()) || NameInUse(Table, Name->text(), Index)) {
        ShowError("Category name is already in use.", caption);
        Name->setFocus();
        return false;
    }
    compound->Name = platform::Encode(Name->text(), compound->Name);
    return true;
}

} // namespace zorvan
