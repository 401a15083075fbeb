#include "platform/dialog.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "data/help.h"
#include "platform/keys.h"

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

Answer Dialog::Show(const Message& message) {
    Message m = message;
    if (!m.parent) m.parent = this;
    const Answer answer = ShowMessage(m);
    escapePressed_ = false;
    return answer;
}

void Dialog::ShowError(const QString& text, const QString& caption) {
    Message m;
    m.text = text;
    m.caption = caption;
    m.icon = Icon::Error;
    Show(m);
}

bool Dialog::AskDelete(const QString& kind, const QString& name, const QString& caption) {
    Message m;
    m.text =
        QStringLiteral("Delete a ") + kind + QStringLiteral(" \"") + name + QStringLiteral("\"?");
    m.caption = caption;
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNo;
    m.defaultAnswer = Answer::Yes;
    return Show(m) != Answer::No;
}

QPushButton* Dialog::MakeButton(const QString& name, const QString& caption, int x, int y) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    return button;
}

void Dialog::MakeOkCancel(QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton("Ok", this);
    ok->setObjectName("Ok");
    ok->setDefault(true);
    cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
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
    ok = MakeButton("Ok", "Ok", buttonX, top);
    cancel = MakeButton("Cancel", "Cancel", buttonX, top + 30);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(clientWidth, clientHeight);
}

} // namespace platform
