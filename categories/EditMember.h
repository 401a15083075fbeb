#pragma once
// The member dialog: chooses the category at one position of a compound's
// member list from the categories of the reports. A compound cannot hold
// the same category twice, whatever the letter case.
#include "categories/editcat.h"
#include "data/util.h"

class QComboBox;

namespace zorvan {

class TfrmEditMember : public CategoryDialog {
    Q_OBJECT
  public:
    explicit TfrmEditMember(QWidget* parent = nullptr);

    // Set by the caller before each exec(); none of them is owned.
    TReport* CategoryList = nullptr; // the categories to choose from
    TCombined* Compound = nullptr;   // the compound whose member is chosen
    int32_t Index = 0;               // the member's position in Compound->Members

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    QLabel* label_;
    QComboBox* Category;
    QPushButton* Ok;
    QPushButton* Cancel;
};

} // namespace zorvan
