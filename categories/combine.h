#pragma once
#include <functional>
// The compound categories dialog: the compounds at the left, the members of
// the selected one at the right. Edits a private working copy of the
// compound table, which replaces the caller's table only on Ok.
#include "categories/editcat.h"
#include "data/util.h"

class QGroupBox;

namespace platform {
class ListView;
}

namespace zorvan {

class TfrmCompCat;
class TfrmEditMember;

class TfrmComb : public CategoryDialog {
    Q_OBJECT
  public:
    // The name and member dialogs are not owned.
    TfrmComb(TfrmCompCat* nameDialog, TfrmEditMember* memberDialog, QWidget* parent = nullptr);

    // Edits compoundTable; returns QDialog::Accepted when it was replaced by
    // the working copy (also when nothing was changed), QDialog::Rejected
    // when it was left as it was.
    int EditCompounds(TArray& compoundTable);
    // Puts the working copy into compoundTable on Ok, wherever the dialog
    // was opened from, so that the change is saved; without it the table is
    // assigned the copy directly.
    std::function<void(TArray& table, const TArray& workTable)> Commit;

    TArray WorkTable{&TCombined::Class};
    TCombined* Current = nullptr; // the compound whose members are shown
    int32_t CurrentIndex = -1;
    // The categories found in closed days, set by the caller; not owned.
    TReport* CategoryList = nullptr;
    // The compound to select at the next opening; below 0 for none.
    int32_t SelectIndex = -1;

    void ListChange();
    void CategoryChange();
    void NewClick();
    void EditClick();
    void DeleteClick();
    void AddItemClick();
    void EditItemClick();
    void DelItemClick();
    void ListDblClick();
    void CategoryDblClick();
    void ListKeyUp(QKeyEvent* event);
    void CategoryKeyUp(QKeyEvent* event);
    void FormKeyUp(QKeyEvent* event, QWidget* target) override;

  protected:
    void FormShow() override;

  private:
    // Runs ListChange when the selected row no longer is Current's row.
    void ListSelectionMoved();
    int MemberCount() const;

    TfrmCompCat* nameDialog_;
    TfrmEditMember* memberDialog_;
    platform::ListView* List;
    QPushButton* New;
    QPushButton* Edit;
    QPushButton* Delete;
    QGroupBox* Selected;
    platform::ListView* Category;
    QPushButton* AddItem;
    QPushButton* EditItem;
    QPushButton* DelItem;
    QPushButton* Ok;
    QPushButton* Cancel;
};

} // namespace zorvan
