#pragma once
// The behaviour every modal dialog of the program shares: keys act when they
// are released (Escape cancels, F1 opens the dialog's help topic), Enter
// presses the focused button or else the default button Ok, only Ok
// runs the checks of FormCloseQuery (Cancel, Escape and the close box always
// close), the dialog opens centred, belongs to the window that opened it
// (platform/opener.h) and refills itself in FormShow.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "platform/messagebox.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// A field that is said to have no length limit still stops typing here (Qt's
// own default).
inline constexpr int kNoTypingLimit = 32767;

// What the user types into edit stops at limit characters. A longer text that
// the program puts in with SetFieldText stays whole: it can be shortened, not
// lengthened.
void LimitTyping(QLineEdit* edit, int limit = kNoTypingLimit);
// Puts text into edit whole, whatever the typing limit (QLineEdit::setText
// would cut it to the limit). A field without LimitTyping keeps its current
// limit for typing.
void SetFieldText(QLineEdit* edit, const QString& text);
// Selects the whole text of edit, showing its beginning.
void SelectFromStart(QLineEdit* edit);

class KeyUpWatcher;

// A push button of the standard size (75 x 25) at (x, y) in parent. It keeps
// its place and size: a caption that the platform's font makes too wide for it
// gets a slightly smaller font instead of being cut.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int x, int y);

class Dialog : public QDialog {
    Q_OBJECT
  public:
    Dialog(int32_t helpContext, QWidget* parent);

    // Sees every key release in the dialog before the control that has it.
    virtual void FormKeyUp(QKeyEvent* event, QWidget* target);
    // Whether Ok may close the dialog; a refusal has already told the user why.
    virtual bool FormCloseQuery() { return true; }

  public slots:
    void done(int result) override;

  protected:
    // Refills the dialog each time it is shown.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The message shorthands with the dialog as their parent.
    void ShowError(const QString& text, const QString& caption);
    bool AskDelete(const QString& kind, const QString& name, const QString& caption);

    // A push button of the standard size (75 x 25), placed at (x, y).
    QPushButton* MakeButton(const QString& name, const QString& caption, int x, int y);
    // Ok (the default button: Enter presses it while no button has the
    // focus) and Cancel, of the standard size and wired to accept and
    // reject; the caller places them. Every dialog makes them here.
    void MakeOkCancel(QPushButton*& ok, QPushButton*& cancel);

    // A row of LayOutFields: a label and the field it names.
    struct FieldRow {
        QLabel* label;
        QWidget* field;
        // The row runs under the buttons to the right edge.
        bool wide = false;
    };
    struct FieldLayout {
        // The classic client size; the font may ask for more.
        int minWidth = 290;
        int minHeight = 0;
        // Where the fields start at the least, and the room they keep
        // beside the buttons.
        int minFieldLeft = 64;
        int minFieldWidth = 100;
        // Each row level with a button (Ok, then Cancel) rather than
        // packed one under another.
        bool rowsBesideButtons = false;
    };
    // The labelled fields one under another at the left, the labels in a
    // column as wide as the widest needs in the dialog's font, Ok and Cancel
    // stacked at the right edge; the dialog gets a fixed size. Sets each
    // label's buddy.
    void LayOutFields(std::initializer_list<FieldRow> rows, const FieldLayout& layout,
                      QPushButton* ok, QPushButton* cancel);
    // The small one-field dialogs: the label and the field in one row, Ok (the
    // default button) and Cancel stacked at the right, a fixed client size.
    void LayOutOneField(QLabel* label, QWidget* field, int clientWidth, int clientHeight,
                        QPushButton*& ok, QPushButton*& cancel);

  private:
    KeyUpWatcher* watcher_ = nullptr;
    int32_t helpContext_;
    // Only an Escape whose press reached this dialog cancels it: the press
    // that closes a message box or a drop-down list comes up in the dialog,
    // and must not throw away what the user is correcting.
    bool escapePressed_ = false;
};

} // namespace platform
