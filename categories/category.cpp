/*
 * Edits a table of categories through a working copy shown in a list. Row i of List stands for
 * entry i of WorkTable, so the handlers change both in step and use the selected row directly as
 * the table index. EditCategories fills the copy, runs the dialog and hands the result back on Ok,
 * while ListChange keeps the buttons in line with the selection.
 */
#include "categories/category.h"

#include <QKeyEvent>
#include <QPushButton>

#include "data/help.h"
#include "data/textforms.h"
#include "platform/listview.h"
#include "platform/text.h"

namespace zorvan {

TfrmCategory::TfrmCategory(TfrmEditCat* editor, QWidget* parent)
    : CategoryDialog(kHelpCategories, parent), editor_(editor) {
    setObjectName("frmCategory");
    setWindowTitle("Category table");

    const int margin = 8;
    List = new platform::ListView(this);
    List->setObjectName("List");
    List->setAccessibleName("Categories");
    List->AddColumn("Category", 80);
    List->AddColumn("Comment", 202);
    List->AddColumn("Weight", 50);
    List->setGeometry(margin, margin, 353, 437);

    const int x = margin + 353 + 10;
    Add = MakeButton("Add", "Add", x, margin);
    Delete = MakeButton("Delete", "Delete", x, margin + 32);
    Edit = MakeButton("Edit", "Edit", x, margin + 64);
    Up = MakeButton("Up", "Up", x, margin + 96);
    Down = MakeButton("Down", "Down", x, margin + 128);
    MakeOkCancel(Ok, Cancel);
    Ok->move(x, 453 - margin - 25 - 32);
    Cancel->move(x, 453 - margin - 25);

    connect(List, &platform::ListView::Changed, this, &TfrmCategory::ListChange);
    connect(List, &platform::ListView::DoubleClicked, this, &TfrmCategory::ListDblClick);
    connect(Add, &QPushButton::clicked, this, &TfrmCategory::AddClick);
    connect(Delete, &QPushButton::clicked, this, &TfrmCategory::DeleteClick);
    connect(Edit, &QPushButton::clicked, this, &TfrmCategory::EditClick);
    connect(Up, &QPushButton::clicked, this, &TfrmCategory::UpClick);
    connect(Down, &QPushButton::clicked, this, &TfrmCategory::DownClick);

    setFixedSize(454, 453);
    // Needs all the buttons to exist, so it comes last; with no rows yet it disables Edit, Delete,
    // Up and Down.
    ListChange();
}

int TfrmCategory::EditCategories(TArray& categoryTable) {
    WorkTable.Clear();
    // The copy must be complete before exec(), because FormShow builds the rows from it.
    WorkTable.Assign(&categoryTable);
    const int result = exec();
    if (result == QDialog::Accepted) {
        // A Commit callback takes over the replacement entirely: categoryTable is not assigned
        // here as well.
        if (Commit)
            Commit(categoryTable, WorkTable);
        else
            categoryTable.Assign(&WorkTable);
    }
    // Runs after Commit has returned, so the callback must not rely on the entries of workTable
    // later.
    WorkTable.Clear();
    return result;
}

QStringList TfrmCategory::RowTexts(int32_t index) const {
    const auto* category = WorkTable.At<TCategory>(index);
    if (!category) return {};
    return {platform::Decode(category->Name), platform::Decode(category->Comment),
            QString::fromStdString(WeightText(category->Weight))};
}

void TfrmCategory::FormShow() {
    List->BeginUpdate();
    List->ClearRows();
    for (int32_t i = 0; i < WorkTable.Count(); ++i)
        List->AddRow(RowTexts(i));
    List->EndUpdate();
    ListChange();
}

void TfrmCategory::ListChange() {
    const int s = List->SelectedRow();
    const int n = List->rowCount();
    // With three rows, row 0 allows only Down, row 2 only Up and row 1 both; no selection (-1)
    // disables all four buttons.
    Edit->setEnabled(s >= 0);
    Delete->setEnabled(s >= 0);
    Up->setEnabled(s > 0);
    Down->setEnabled(s >= 0 && s < n - 1);
}

void TfrmCategory::SelectRow(int row) {
    List->clearSelection();
    List->SetRowSelected(row, true);
}

void TfrmCategory::AddClick() {
    if (!editor_) return;
    // The editor works on an entry already in the table, so one is added first and taken out again
    // if the user cancels. The list gets its row only after acceptance.
    const int32_t i = WorkTable.Add();
    if (editor_->EditCategory(&WorkTable, i) != QDialog::Accepted) {
        WorkTable.Delete(i);
        return;
    }
    List->SelectOnly(List->AddRow(RowTexts(i)));
}

void TfrmCategory::EditClick() {
    const int i = List->SelectedRow();
    if (i < 0 || !editor_) return;
    if (editor_->EditCategory(&WorkTable, i) == QDialog::Accepted)
        List->SetRowTexts(i, RowTexts(i));
}

void TfrmCategory::DeleteClick() {
    int i = List->SelectedRow();
    if (i < 0) return;
    if (!AskDelete("category", List->Text(i, 0), "Category")) return;
    WorkTable.Delete(i);
    List->RemoveRow(i);
    // The selection stays at the same position, which now holds the next category. Deleting row 2
    // of three moves it to row 1; deleting the only row gives -1 and clears it.
    if (i >= List->rowCount()) i = List->rowCount() - 1;
    if (i >= 0)
        SelectRow(i);
    else
        List->clearSelection();
    ListChange();
}

void TfrmCategory::UpClick() {
    const int i = List->SelectedRow();
    if (i <= 0) return;
    // Table and list must swap the same pair, or later clicks would act on the wrong category. The
    // selection follows the moved entry, so repeated clicks carry it further.
    WorkTable.MoveUp(i);
    List->ExchangeRows(i - 1, i);
    SelectRow(i - 1);
}

void TfrmCategory::DownClick() {
    const int i = List->SelectedRow();
    if (i < 0 || i >= List->rowCount() - 1) return;
    WorkTable.MoveDown(i);
    List->ExchangeRows(i, i + 1);
    SelectRow(i + 1);
}

void TfrmCategory::ListDblClick() {
    EditClick();
}

void TfrmCategory::ListKeyUp(QKeyEvent* event) {
    platform::RunListKey(
        event->key(), [this] { EditClick(); }, [this] { AddClick(); }, [this] { DeleteClick(); });
}

void TfrmCategory::FormKeyUp(QKeyEvent* event, QWidget* target) {
    CategoryDialog::FormKeyUp(event, target);
    // The base handler may have closed the dialog on this key; the list must not act on it then.
    if (!isVisible()) return;
    if (target == List || List->isAncestorOf(target)) ListKeyUp(event);
}

} // namespace zorvan
