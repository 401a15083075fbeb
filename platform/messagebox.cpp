#include "platform/messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <map>

#include "platform/opener.h"

namespace platform {

namespace {
StandIn* current = nullptr;
} // namespace

StandIn::StandIn() {
    Q_ASSERT(!current);
    current = this;
}

StandIn::~StandIn() {
    if (current == this) current = nullptr;
}

StandIn* StandIn::Current() {
    return current;
}

std::vector<std::string> StandIn::Texts() const {
    std::vector<std::string> texts;
    for (const Message& m : Shown)
        texts.push_back(m.text.toStdString());
    return texts;
}

// The message is recorded before WhileShown runs, so the hook finds it in Shown, and the answer is
// picked afterwards, so the hook can still queue one. With Answers holding No and Otherwise set to
// Yes, the first message gets No and the next ones Yes.
Answer StandIn::Take(const Message& message) {
    Shown.push_back(message);
    if (WhileShown) WhileShown(message);
    if (!Answers.empty()) {
        const Answer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    return Otherwise.value_or(message.defaultAnswer);
}

namespace {
std::map<SaveKind, QString>& ChosenFolders() {
    static std::map<SaveKind, QString> folders;
    return folders;
}
} // namespace

QString SaveFolder(SaveKind kind) {
    const auto chosen = ChosenFolders().find(kind);
    // The folder may have been removed since it was chosen, so it is checked again at each use.
    if (chosen != ChosenFolders().end() && QFileInfo(chosen->second).isDir()) return chosen->second;
    // Qt reads the XDG user directories; it names the usual folder even where
    // the user has none, so it is taken only when it is there.
    const QString folder = QStandardPaths::writableLocation(
        kind == SaveKind::Picture ? QStandardPaths::PicturesLocation
                                  : QStandardPaths::DocumentsLocation);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

void ForgetSaveFolders() {
    ChosenFolders().clear();
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter, SaveKind kind) {
    const QString start = QDir(SaveFolder(kind)).filePath(suggestedName);
    QString path;
    if (StandIn* standIn = StandIn::Current()) {
        standIn->SaveFileStarts.push_back(start);
        if (standIn->SaveFileName) path = standIn->SaveFileName(caption);
    } else {
        path = QFileDialog::getSaveFileName(Opener(parent), caption, start, filter);
    }
    if (!path.isEmpty()) ChosenFolders()[kind] = QFileInfo(path).absolutePath();
    return path;
}

Answer ShowMessage(const Message& m) {
    if (StandIn* standIn = StandIn::Current()) return standIn->Take(m);
    // The box belongs to the window the user works in, which is not always
    // the one its text is about.
    QMessageBox box(Opener(m.parent));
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
    // Pairs each button with its answer, in the order added. The escape button is taken from this
    // list by position, so No and Cancel must be added last in their sets.
    QList<QPair<QAbstractButton*, Answer>> buttons;
    auto add = [&](QMessageBox::StandardButton b, Answer a, const QString& text = QString()) {
        QPushButton* button = box.addButton(b);
        // A caption of its own says what the button does; the standard
        // button's picture (a bin for Discard, a cross for Cancel) would
        // say otherwise.
        if (!text.isEmpty()) {
            button->setText(text);
            button->setIcon(QIcon());
        }
        buttons.append({button, a});
        // If the default answer matches none of the buttons, none is set here and the choice is
        // left to Qt.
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
        add(QMessageBox::Cancel, Answer::Cancel, m.cancelText);
        box.setEscapeButton(buttons.last().first);
        break;
    }
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    // Reached when no listed button was clicked; gives the same answer as the escape button of
    // each set.
    return m.buttons == Buttons::Ok ? Answer::Ok
                                    : (m.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
}

namespace {
// Leaves the buttons and the default answer at the Message defaults, which are both Ok, so there
// is no answer worth returning.
void ShowWithOk(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
    Message m;
    m.parent = parent;
    m.text = text;
    m.caption = caption;
    m.icon = icon;
    ShowMessage(m);
}
} // namespace

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
    ShowWithOk(parent, text, caption, Icon::Error);
}

void ShowWarning(QWidget* parent, const QString& text, const QString& caption) {
    ShowWithOk(parent, text, caption, Icon::Warning);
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

bool AskDelete(QWidget* parent, const QString& kind, const QString& name, const QString& caption) {
    const QString text = "Delete a " + kind + " \"" + name + "\"?";
    return AskYesNo(parent, text, caption) != Answer::No;
}

} // namespace platform
