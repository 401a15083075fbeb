/*
 * Edits compound categories in a working copy, with the compounds in one list and the members of
 * the selected one in another. Current and CurrentIndex remember the selected compound, and
 * ListChange sets them from the selection and rebuilds the member list. Handlers change the data
 * first and the rows after it, blocking list signals where a half-finished state would otherwise
 * be seen. Row numbers double as indexes into WorkTable and Current->Members, so both sides must
 * keep the same order.
 */
#include "categories/combine.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "categories/EditMember.h"
#include "categories/compcat.h"
#include "data/help.h"
#include "platform/listview.h"
#include "platform/text.h"

namespace zorvan {

namespace {

const char* const kNoneSelected = "Items - [no category selected]";

// Selects row alone and makes it the focused row without scrolling to it.
void SelectAndFocus(platform::ListView* list, int row) {
    // Making a cell current scrolls to it while auto-scroll is on, so it is switched off for the
    // call and then put back as it was.
    const bool autoScroll = list->hasAutoScroll();
    list->setAutoScroll(false);
    list->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setAutoScroll(autoScroll);
}

} // namespace

TfrmComb::TfrmComb(TfrmCompCat* nameDialog, TfrmEditMember* memberDialog, QWidget* parent)
    : CategoryDialog(kHelpCompounds, parent), nameDialog_(nameDialog), memberDialog_(memberDialog) {
    setObjectName("frmComb");
    setWindowTitle("Compound categories");

    // Created in tab order.
    const int margin = 8;
    const int clientWidth = 409;
    const int clientHeight = 276;
    const int listWidth = 145;
    // 276 - 8 - 25 = 243 is the top of the bottom button row; the list and the group box end 6
    // pixels above it.
    const int bottomY = clientHeight - margin - 25;
    List = new platform::ListView(this);
    List->setObjectName("List");
    List->setAccessibleName("Compound categories");
    List->AddColumn("Compound category", 124);
    List->setGeometry(margin, margin, listWidth, bottomY - 6 - margin);

    // Three buttons with two gaps of 4 share the list's width: (145 - 8) / 3 gives 45, so they
    // start at 8, 57 and 106.
    const int smallWidth = (listWidth - 2 * 4) / 3;
    auto small = [&](const char* name, int i) {
        QPushButton* b = MakeButton(name, name, margin + i * (smallWidth + 4), bottomY);
        b->resize(smallWidth, 25);
        return b;
    };
    New = small("New", 0);
    Edit = small("Edit", 1);
    Delete = small("Delete", 2);

    const int groupX = margin + listWidth + 8;
    Selected = new QGroupBox(kNoneSelected, this);
    Selected->setObjectName("Selected");
    Selected->setGeometry(groupX, margin, clientWidth - margin - groupX, bottomY - 6 - margin);
    // Room for the caption above the member list.
    const int groupTop = std::max(18, Selected->fontMetrics().height() + 6);
    const int inner = 6;
    // Measured inside the group box: its width is 409 - 8 - 161 = 240, so the buttons start at 240
    // - 6 - 75 = 159 and the member list gets the 147 pixels left of them.
    const int itemButtonX = Selected->width() - inner - 75;
    Category = new platform::ListView(Selected);
    Category->setObjectName("Category");
    Category->setAccessibleName("Category items");
    Category->AddColumn("Category", 124);
    Category->setGeometry(inner, groupTop, itemButtonX - inner - inner,
                          Selected->height() - groupTop - inner);
    auto itemButton = [&](const char* name, const char* caption, int i) {
        auto* b = new QPushButton(caption, Selected);
        b->setObjectName(name);
        b->setGeometry(itemButtonX, groupTop + i * 32, 75, 25);
        return b;
    };
    AddItem = itemButton("AddItem", "Add item", 0);
    EditItem = itemButton("EditItem", "Edit item", 1);
    DelItem = itemButton("DelItem", "Delete item", 2);

    MakeOkCancel(Ok, Cancel);
    Ok->move(clientWidth - margin - 75 - 8 - 75, bottomY);
    Cancel->move(clientWidth - margin - 75, bottomY);

    // Connected to ListSelectionMoved, not to ListChange, so that a signal without a real change
    // of compound does not rebuild the member list and lose its selection.
    connect(List, &platform::ListView::Changed, this, &TfrmComb::ListSelectionMoved);
    connect(List, &platform::ListView::DoubleClicked, this, &TfrmComb::ListDblClick);
    connect(Category, &platform::ListView::Changed, this, &TfrmComb::CategoryChange);
    connect(Category, &platform::ListView::DoubleClicked, this, &TfrmComb::CategoryDblClick);
    connect(New, &QPushButton::clicked, this, &TfrmComb::NewClick);
    connect(Edit, &QPushButton::clicked, this, &TfrmComb::EditClick);
    connect(Delete, &QPushButton::clicked, this, &TfrmComb::DeleteClick);
    connect(AddItem, &QPushButton::clicked, this, &TfrmComb::AddItemClick);
    connect(EditItem, &QPushButton::clicked, this, &TfrmComb::EditItemClick);
    connect(DelItem, &QPushButton::clicked, this, &TfrmComb::DelItemClick);

    setFixedSize(clientWidth, clientHeight);
    // Touches both lists, the group title and the buttons, so it has to wait until all of them
    // exist.
    ListChange();
}

int TfrmComb::EditCompounds(TArray& compoundTable) {
    // The lists still point into the previous working copy until FormShow.
    Current = nullptr;
    CurrentIndex = -1;
    WorkTable.Assign(&compoundTable);
    const int result = exec();
    if (result == QDialog::Accepted) {
        if (Commit)
            Commit(compoundTable, WorkTable);
        else
            compoundTable.Assign(&WorkTable);
    }
    // WorkTable is not cleared here, so Current stays valid after closing until the next call
    // resets it.
    return result;
}

void TfrmComb::FormShow() {
    List->BeginUpdate();
    {
        // Keeps ListSelectionMoved from running on a partly filled list; the ListChange below does
        // the work once.
        const QSignalBlocker blocker(List);
        List->ClearRows();
        for (int32_t i = 0; i < WorkTable.Count(); ++i)
            List->AddRow({platform::Decode(WorkTable.Get(i)->Name)});
    }
    ListChange();
    List->EndUpdate();
    // SelectIndex serves one showing only: an index outside the rows is ignored, and it is set
    // back to -1 either way. Signals are not blocked here, so that the member list can follow the
    // selection.
    if (SelectIndex >= 0 && SelectIndex < List->rowCount()) {
        List->clearSelection();
        List->SetRowSelected(SelectIndex, true);
    }
    SelectIndex = -1;
    List->setFocus();
}

void TfrmComb::ListSelectionMoved() {
    const int row = List->SelectedRow();
    // Comparing the pointer as well as the row catches a different compound that has come to stand
    // at the same position.
    if (row != CurrentIndex || (row >= 0 && WorkTable.Get(row) != Current)) ListChange();
}

void TfrmComb::ListChange() {
    Category->BeginUpdate();
    {
        // Clearing the rows must not trigger CategoryChange while Current still refers to the
        // previous compound.
        const QSignalBlocker blocker(Category);
        Category->ClearRows();
    }
    // Reset first, so that no selection leaves null and -1, the state the handlers test for.
    Current = nullptr;
    CurrentIndex = -1;
    const int row = List->SelectedRow();
    auto* compound = row >= 0 ? WorkTable.At<TCombined>(row) : nullptr;
    AddItem->setEnabled(compound != nullptr);
    Edit->setEnabled(compound != nullptr);
    Delete->setEnabled(compound != nullptr);
    if (!compound) {
        Selected->setTitle(kNoneSelected);
    } else {
        CurrentIndex = row;
        Current = compound;
        const QSignalBlocker blocker(Category);
        for (const std::string& member : compound->Members)
            Category->AddRow({platform::Decode(member)});
        Selected->setTitle("Items - [" + platform::Decode(compound->Name) + "]");
    }
    Category->EndUpdate();
    // Called directly because the signals were blocked; the rebuilt list decides afresh whether
    // Edit item and Delete item are enabled.
    CategoryChange();
}

void TfrmComb::CategoryChange() {
    const bool selected = Current && Category->SelectedRow() >= 0;
    EditItem->setEnabled(selected);
    DelItem->setEnabled(selected);
}

int TfrmComb::MemberCount() const {
    // With no compound selected the count is 0, so a row check against it fails for every row.
    return Current ? static_cast<int>(Current->Members.size()) : 0;
}

void TfrmComb::NewClick() {
    if (!nameDialog_) return;
    // The name dialog is given a table and an index, so the entry has to exist before it opens;
    // cancelling removes it again.
    const int32_t i = WorkTable.Add();
    nameDialog_->Table = &WorkTable;
    nameDialog_->Index = i;
    nameDialog_->CategoryList = CategoryList;
    if (nameDialog_->exec() != QDialog::Accepted) {
        WorkTable.Delete(i);
        return;
    }
    List->SelectOnly(List->AddRow({platform::Decode(WorkTable.Get(i)->Name)}));
}

void TfrmComb::EditClick() {
    if (!Current || !nameDialog_) return;
    nameDialog_->Table = &WorkTable;
    nameDialog_->Index = CurrentIndex;
    nameDialog_->CategoryList = CategoryList;
    if (nameDialog_->exec() != QDialog::Accepted) return;
    // Row and pointer are the same as before the edit, so ListSelectionMoved would see no change
    // and leave the old name in the group title. ListChange is therefore called directly and the
    // signal blocked.
    const QSignalBlocker blocker(List);
    List->SetRowTexts(CurrentIndex, {platform::Decode(Current->Name)});
    ListChange();
}

void TfrmComb::DeleteClick() {
    if (!Current) return;
    if (!AskDelete("compound category", platform::Decode(Current->Name), "Compound category"))
        return;
    // Kept in a local, as ListChange sets CurrentIndex to -1 before the position is used again
    // below.
    int i = CurrentIndex;
    WorkTable.Delete(i);
    {
        // Current still points at the deleted entry until ListChange resets it, so no list signal
        // may reach a handler in between.
        const QSignalBlocker blocker(List);
        List->RemoveRow(i);
        List->clearSelection();
    }
    ListChange();
    // Selects the compound that moved up into the gap, or the new last one: deleting row 2 of
    // three gives row 1. After the only compound is deleted i is -1 and nothing is selected.
    if (i >= WorkTable.Count()) i = WorkTable.Count() - 1;
    if (i >= 0) SelectAndFocus(List, i);
}

void TfrmComb::AddItemClick() {
    if (!Current || !memberDialog_) return;
    // An empty name holds the place that the member dialog overwrites through Members[Index];
    // cancelling erases it. With two members before, the new one is at j = 2, the row it then gets
    // in the list.
    Current->Members.emplace_back();
    const int j = MemberCount() - 1;
    memberDialog_->CategoryList = CategoryList;
    memberDialog_->Compound = Current;
    memberDialog_->Index = j;
    if (memberDialog_->exec() != QDialog::Accepted) {
        Current->Members.erase(Current->Members.begin() + j);
        return;
    }
    Category->SelectOnly(Category->AddRow({platform::Decode(Current->Members[j])}));
}

void TfrmComb::EditItemClick() {
    const int j = Category->SelectedRow();
    // The row is checked against the data too, since it is used as an index into Members.
    if (!Current || j < 0 || j >= MemberCount() || !memberDialog_) return;
    memberDialog_->CategoryList = CategoryList;
    memberDialog_->Compound = Current;
    memberDialog_->Index = j;
    if (memberDialog_->exec() == QDialog::Accepted)
        Category->SetRowTexts(j, {platform::Decode(Current->Members[j])});
}

void TfrmComb::DelItemClick() {
    int j = Category->SelectedRow();
    if (!Current || j < 0 || j >= MemberCount()) return;
    if (!AskDelete("category item", platform::Decode(Current->Members[j]), "Category item")) return;
    Current->Members.erase(Current->Members.begin() + j);
    {
        // The row goes without a signal, so the buttons are set once at the end, when data and
        // list agree again.
        const QSignalBlocker blocker(Category);
        Category->RemoveRow(j);
        Category->clearSelection();
    }
    if (j >= MemberCount()) j = MemberCount() - 1;
    if (j >= 0) SelectAndFocus(Category, j);
    // Needed above all when the last member is gone: nothing is selected then, and Edit item and
    // Delete item must be disabled.
    CategoryChange();
}

void TfrmComb::ListDblClick() {
    EditClick();
}

void TfrmComb::CategoryDblClick() {
    EditItemClick();
}

void TfrmComb::ListKeyUp(QKeyEvent* event) {
    platform::RunListKey(
        event->key(), [this] { EditClick(); }, [this] { NewClick(); }, [this] { DeleteClick(); });
}

void TfrmComb::CategoryKeyUp(QKeyEvent* event) {
    // Same order of actions as in ListKeyUp (edit, add, delete), but applied to the members of the
    // current compound.
    platform::RunListKey(
        event->key(), [this] { EditItemClick(); }, [this] { AddItemClick(); },
        [this] { DelItemClick(); });
}

void TfrmComb::FormKeyUp(QKeyEvent* event, QWidget* target) {
    CategoryDialog::FormKeyUp(event, target);
    // The base handler may have closed the dialog on this key, in which case no list should act on
    // it.
    if (!isVisible() || !target) return;
    // The focus decides which list a key is for, so Delete pressed among the members cannot reach
    // the compounds. Child widgets of a list count as the list itself.
    if (target == List || List->isAncestorOf(target))
        ListKeyUp(event);
    else if (target == Category || Category->isAncestorOf(target))
        CategoryKeyUp(event);
}

} // namespace zorvan
