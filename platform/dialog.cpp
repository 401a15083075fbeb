#include "platform/dialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "data/help.h"
#include "platform/keys.h"
#include "platform/opener.h"

namespace platform {

namespace {
const char* const kTypingLimit = "typingLimit";
} // namespace

void LimitTyping(QLineEdit* edit, int limit) {
    edit->setProperty(kTypingLimit, limit);
    edit->setMaxLength(limit);
    // Once the user has shortened a longer stored text, the limit follows it
    // down until it is back at the typing limit.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, limit] {
        if (edit->maxLength() > limit)
            edit->setMaxLength(std::max(limit, static_cast<int>(edit->text().size())));
    });
}

void SetFieldText(QLineEdit* edit, const QString& text) {
    if (!edit->property(kTypingLimit).isValid()) LimitTyping(edit, edit->maxLength());
    const int limit = edit->property(kTypingLimit).toInt();
    // setText cuts the text to the field's maximum length, so widen it first.
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

void SelectFromStart(QLineEdit* edit) {
    // Selected so that typing replaces it, with the caret at the front so
    // that a text wider than the field shows its beginning.
    const int length = static_cast<int>(edit->text().size());
    edit->setSelection(length, -length);
}

Dialog::Dialog(int32_t helpContext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      helpContext_(helpContext) {
    setModal(true);
    watcher_ = new KeyUpWatcher(
        this, [this](QKeyEvent* event, QWidget* target) { FormKeyUp(event, target); });
}

void Dialog::FormKeyUp(QKeyEvent* event, QWidget* target) {
    // Releases inside a message box or another dialog opened from here are
    // theirs, not this dialog's.
    if (!isVisible() || !target || target->window() != this) return;
    if (event->key() == Qt::Key_Escape) {
        if (escapePressed_) {
            escapePressed_ = false;
            reject();
        }
    } else if (event->key() == Qt::Key_F1) {
        zorvan::ShowHelp(this, helpContext_);
    }
}

void Dialog::done(int result) {
    if (result == QDialog::Accepted && !FormCloseQuery()) return;
    QDialog::done(result);
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    BelongToOpener(this);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    escapePressed_ = false;
    FormShow();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Escape cancels when it is released (FormKeyUp), not when it goes down.
    if (event->key() == Qt::Key_Escape) {
        if (!event->isAutoRepeat()) escapePressed_ = true;
        event->accept();
        return;
    }
    // Enter presses the button that has the focus, as everywhere on this
    // platform; only while no button has it does the default button, Ok,
    // answer it. Cancel with the focus must never write anything.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            if (button->isEnabled()) button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void Dialog::ShowError(const QString& text, const QString& caption) {
    platform::ShowError(this, text, caption);
    // The Escape that closed the box must not cancel the dialog.
    escapePressed_ = false;
}

bool Dialog::AskDelete(const QString& kind, const QString& name, const QString& caption) {
    const bool yes = platform::AskDelete(this, kind, name, caption);
    escapePressed_ = false;
    return yes;
}

void Dialog::LayOutFields(std::initializer_list<FieldRow> rows, const FieldLayout& layout,
                          QPushButton* ok, QPushButton* cancel) {
    // The fields start right of the widest label and the rows and buttons
    // grow with the platform font, so that no caption or text is clipped.
    const QFontMetrics fm(font());
    int labelWidth = 0;
    int fieldHeight = 21;
    for (const FieldRow& row : rows) {
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(row.label->text()));
        fieldHeight = std::max(fieldHeight, row.field->sizeHint().height());
    }
    const int margin = 8;
    const int top = 6;
    const int fieldLeft = std::max(layout.minFieldLeft, margin + labelWidth + 8);
    const int buttonHeight = std::max(25, ok->sizeHint().height());
    const int buttonWidth = std::max(75, fm.horizontalAdvance(cancel->text()) + 20);
    const int width =
        std::max(layout.minWidth, fieldLeft + layout.minFieldWidth + margin + buttonWidth + margin);
    const int buttonLeft = width - margin - buttonWidth;
    const int buttonPitch = std::max(30, buttonHeight + 5);
    ok->setGeometry(buttonLeft, top, buttonWidth, buttonHeight);
    cancel->setGeometry(buttonLeft, top + buttonPitch, buttonWidth, buttonHeight);

    int index = 0;
    int rowsBottom = 0;
    for (const FieldRow& row : rows) {
        const int y = layout.rowsBesideButtons
                          ? top + index * buttonPitch + (buttonHeight - fieldHeight) / 2
                          : top + index * std::max(26, fieldHeight + 5);
        const int right = row.wide ? width - margin : buttonLeft - margin;
        row.field->setGeometry(fieldLeft, y, right - fieldLeft, fieldHeight);
        row.label->setGeometry(margin, y, fieldLeft - margin, fieldHeight);
        row.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row.label->setBuddy(row.field);
        rowsBottom = y + fieldHeight;
        ++index;
    }
    const int buttonsBottom = top + buttonPitch + buttonHeight;
    setFixedSize(width, std::max({layout.minHeight, rowsBottom + 6, buttonsBottom + 7}));
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int x,
                        int y) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    QFont font = button->font();
    const int room = 75 - 8;
    while (QFontMetrics(font).horizontalAdvance(caption) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != button->font()) button->setFont(font);
    return button;
}

QPushButton* Dialog::MakeButton(const QString& name, const QString& caption, int x, int y) {
    return platform::MakeButton(this, name, caption, x, y);
}

void Dialog::MakeOkCancel(QPushButton*& ok, QPushButton*& cancel) {
    ok = MakeButton("Ok", "Ok", 0, 0);
    ok->setDefault(true);
    cancel = MakeButton("Cancel", "Cancel", 0, 0);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Dialog::LayOutOneField(QLabel* label, QWidget* field, int clientWidth, int clientHeight,
                            QPushButton*& ok, QPushButton*& cancel) {
    const int margin = 8;
    const int top = 6;
    const int buttonX = clientWidth - margin - 75;
    const int rowHeight = std::max(21, field->sizeHint().height());
    const int labelWidth = label->sizeHint().width();
    const int fieldX = margin + labelWidth + 6;
    label->setBuddy(field);
    label->setGeometry(margin, top + 2, labelWidth, rowHeight);
    field->setGeometry(fieldX, top + 2, buttonX - margin - fieldX, rowHeight);
    MakeOkCancel(ok, cancel);
    ok->move(buttonX, top);
    cancel->move(buttonX, top + 30);
    setFixedSize(clientWidth, clientHeight);
}

} // namespace platform
