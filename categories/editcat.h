#pragma once
// The edit-category dialog: name, comment and weight of one category of a
// category table, checked and written back only on Ok. Also the behaviour
// that all the category dialogs share (CategoryDialog).
#include <QDialog>
#include <QString>
#include <cstdint>

#include "data/util.h"
#include "platform/dialog.h"
#include "platform/messagebox.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorvan {

// The category dialogs share the program's dialog behaviour.
using CategoryDialog = platform::Dialog;

class TfrmEditCat : public CategoryDialog {
    Q_OBJECT
  public:
    explicit TfrmEditCat(QWidget* parent = nullptr);

    // Opens the dialog on item index of table. Returns QDialog::Accepted when
    // the category now holds the new values, QDialog::Rejected when it is
    // unchanged (also at once, without showing anything, for a missing table
    // or an index out of range).
    int EditCategory(TArray* table, int32_t index);

    TArray* Table = nullptr; // not owned
    int32_t Index = 0;

    // Typing limits of the fields.
    static constexpr int kNameLength = 20;
    static constexpr int kCommentLength = 255;
    static constexpr int kWeightLength = 4;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    TCategory* Category() const;

    QLabel* nameLabel_;
    QLabel* commentLabel_;
    QLabel* weightLabel_;
    QLineEdit* Name;
    QLineEdit* Comment;
    QLineEdit* Weight;
    QPushButton* Ok;
    QPushButton* Cancel;
};

// The first row of table whose name reads as name, or -1. Names are compared
// as the user reads them, after decoding: "Café" from an 8-bit diary and
// "Café" typed today are one name, though their bytes differ.
int32_t IndexOfName(const TArray* table, const QString& name);
// Whether the first row of table that is called name is another row than
// own: the name is taken. A row's own name, kept or typed again, is free.
bool NameInUse(const TArray* table, const QString& name, int32_t own = -1);

// The program's title, which captions the conversion error of a number field.
using platform::kApplicationTitle;

} // namespace zorvan

// The windows are reachable without the namespace as well.
