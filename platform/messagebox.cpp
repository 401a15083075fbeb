#include "platform/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}
} // namespace

void SetMessageHandler(MessageHandler handler) {
    Handler() = std::move(handler);
}

Answer ShowMessage(const Message& m) {
    if (Handler()) return Handler()(m);
    QMessageBox box(m.parent);
    box.setWindowTitle(m.caption);
    // Texts hold names the user typed; "<b>Work</b>" is a name, not markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(m.text);
    switch (m.icon) {
    case Icon::None:
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QList<QPair<QAbstractButton*, Answer>> buttons;
    auto add = [&](QMessageBox::StandardButton b, Answer a, const QString& text = QString()) {
        QPushButton* button = box.addButton(b);
        if (!text.isEmpty()) button->setText(text);
        buttons.append({button, a});
        if (a == m.defaultAnswer) box.setDefaultButton(button);
    };
    switch (m.buttons) {
    case Buttons::Ok:
        add(QMessageBox::Ok, Answer::Ok);
        box.setEscapeButton(buttons.first().first);
        break;
    case Buttons::YesNo:
        add(QMessageBox::Yes, Answer::Yes);
        add(QMessageBox::No, Answer::No);
        box.setEscapeButton(buttons.last().first);
        break;
    case Buttons::RetryDiscardCancel:
        add(QMessageBox::Retry, Answer::Retry, m.retryText);
        add(QMessageBox::Discard, Answer::Discard, m.discardText);
        add(QMessageBox::Cancel, Answer::Cancel);
        box.setEscapeButton(buttons.last().first);
        break;
    }
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    return m.buttons == Buttons::Ok ? Answer::Ok
                                    : (m.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
    Message m;
    m.parent = parent;
    m.text = text;
    m.caption = caption;
    m.icon = Icon::Error;
    ShowMessage(m);
}

Answer AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    Message m;
    m.parent = parent;
    m.text = text;
    m.caption = caption;
    m.icon = Icon::Question;
    m.buttons = Buttons::YesNo;
    m.defaultAnswer = Answer::Yes;
    return ShowMessage(m);
}

} // namespace platform
