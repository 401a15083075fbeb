#pragma once
// The edit-category dialog: name, comment and weight of one category of a
// category table, checked and written back only on Ok. Also the behaviour
// that all the category dialogs share (CategoryDialog).
#include <QDialog>
#include <QString>
#include <cstdint>

#include "data/util.h"
#include "platform/messagebox.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class KeyUpWatcher;
}

namespace zorvan {

// A modal dialog that reacts to keys when they are released, as the rest of
// the program does: Escape cancels and F1 opens the dialog's help topic. Only
// Ok runs FormCloseQuery; Cancel, Escape and the close box always close.
class CategoryDialog : public QDialog {
    Q_OBJECT
  public:
    CategoryDialog(int32_t helpContext, QWidget* parent);

    // Sees every key release in the dialog before the control that has it.
    virtual void FormKeyUp(QKeyEvent* event, QWidget* target);

  protected:
    // Refills the dialog each time it is shown.
    virtual void FormShow() {}
    // Whether Ok may close the dialog; a refusal has already told the user why.
    virtual bool FormCloseQuery() { return true; }

    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Every message of the dialogs goes through here (see afterMessage_).
    platform::Answer Show(const platform::Message& message);
    void ShowError(const QString& text, const QString& caption);
    // "Delete a <kind> "<name>"?" with Yes as the default; true unless No.
    bool AskDelete(const QString& kind, const QString& name, const QString& caption);

    // A push button of the standard size, placed at (x, y).
    QPushButton* MakeButton(const QString& name, const QString& caption, int x, int y);

  private:
    platform::KeyUpWatcher* watcher_ = nullptr;
    int32_t helpContext_;
    // A message box is closed by the press of Escape; the release then lands
    // in this dialog and must not cancel it as well, or the user's input
    // would be lost with the message that was meant to let them correct it.
    bool afterMessage_ = false;
};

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

// The program's title, which captions the conversion error of a number field.
using platform::kApplicationTitle;

// Puts text into edit whole, while typing stays bounded by limit: a longer
// stored text can be shortened but not lengthened.
void SetLimitedText(QLineEdit* edit, const QString& text, int limit);
// Selects the whole text of edit, showing its beginning.
void SelectFromStart(QLineEdit* edit);
// Keeps the typing limit of edit at limit once the text has shrunk below a
// longer stored text; call once when the field is created.
void LimitTyping(QLineEdit* edit, int limit);

} // namespace zorvan

// The windows are reachable without the namespace as well.
using zorvan::TfrmEditCat;
