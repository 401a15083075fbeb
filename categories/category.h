#pragma once
// The category table dialog: adds, edits, deletes and reorders the
// categories of a private working copy, which replaces the caller's table
// only when the dialog is closed with Ok.
#include <functional>

#include "categories/editcat.h"
#include "data/util.h"

namespace platform {
class ListView;
}

namespace zorvan {

class TfrmCategory : public CategoryDialog {
    Q_OBJECT
  public:
    // editor edits single categories of the working copy; not owned.
    explicit TfrmCategory(TfrmEditCat* editor, QWidget* parent = nullptr);

    // Edits categoryTable; returns QDialog::Accepted when it was replaced by
    // the working copy, QDialog::Rejected when it was left as it was.
    int EditCategories(TArray& categoryTable);
    // Puts the working copy into the caller's table on Ok; without it the
    // table is assigned the copy directly.
    std::function<void(TArray& table, const TArray& workTable)> Commit;

    // The working copy while the dialog is open; empty otherwise.
    TArray WorkTable{&TCategory::Class};

    void ListChange();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void UpClick();
    void DownClick();
    void ListDblClick();
    void ListKeyUp(QKeyEvent* event);
    void FormKeyUp(QKeyEvent* event, QWidget* target) override;

  protected:
    void FormShow() override;

  private:
    QStringList RowTexts(int32_t index) const;
    // Selects row alone, without moving the focused row or scrolling.
    void SelectRow(int row);

    TfrmEditCat* editor_;
    platform::ListView* List;
    QPushButton* Add;
    QPushButton* Delete;
    QPushButton* Edit;
    QPushButton* Up;
    QPushButton* Down;
    QPushButton* Ok;
    QPushButton* Cancel;
};

} // namespace zorvan
