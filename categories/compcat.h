#pragma once
// The compound name dialog: enters or changes the name of one compound of
// the working compound table. A name must differ from every category of the
// reports and from every other compound.
#include "categories/editcat.h"
#include "data/util.h"

namespace zorvan {

class TfrmCompCat : public CategoryDialog {
    Q_OBJECT
  public:
    explicit TfrmCompCat(QWidget* parent = nullptr);

    // Set by the caller before each exec(); none of them is owned.
    TArray* Table = nullptr;         // compounds (TCombined)
    TReport* CategoryList = nullptr; // the categories found in closed days
    int32_t Index = 0;               // the compound whose name is edited

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    TCombined* Compound() const;

    QLabel* label_;
    QLineEdit* Name;
    QPushButton* Ok;
    QPushButton* Cancel;
};

} // namespace zorvan
