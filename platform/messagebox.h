#pragma once
// Message boxes with a caption, an icon, a set of buttons and a default
// button. Every message of the program goes through ShowMessage, mostly by
// way of the shorthands below, and a test stands in for the user here
// (StandIn) to read what would be shown and to answer it.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

// The application's title: the caption of messages that belong to no window.
inline constexpr const char* kApplicationTitle = "Zorvan calculator";

enum class Icon { None, Error, Warning, Information, Question };
enum class Buttons {
    Ok,
    YesNo,
    // Try the failed action again, go on without it, or cancel what led to it.
    RetryDiscardCancel,
};
enum class Answer { Ok, Yes, No, Retry, Discard, Cancel };

struct Message {
    QWidget* parent = nullptr;
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
    // Captions for RetryDiscardCancel's buttons; empty for the standard ones.
    QString retryText, discardText, cancelText;
};

// Shows the message modally and returns the button pressed (Escape or the
// close box answer Cancel, or No where there is no Cancel, or Ok). The text
// is plain text: a name the user typed is never taken as markup.
Answer ShowMessage(const Message& message);

// The shorthands every window uses.
void ShowError(QWidget* parent, const QString& text, const QString& caption);
void ShowWarning(QWidget* parent, const QString& text, const QString& caption);
// A question with Yes and No, Yes being the default.
Answer AskYesNo(QWidget* parent, const QString& text, const QString& caption);
// "Delete a <kind> "<name>"?" with Yes as the default; true for every answer
// but No.
bool AskDelete(QWidget* parent, const QString& kind, const QString& name, const QString& caption);

// What a file is saved as; each kind has its own starting folder.
enum class SaveKind { Picture, Document };

// The folder a save-file dialog for kind starts in: the folder of the file
// last chosen for that kind in this run; the first time, the user's pictures
// or documents folder as the XDG user directories name it, else the home
// folder.
QString SaveFolder(SaveKind kind);
// Forgets the folders chosen in this run (for tests).
void ForgetSaveFolders();

// Asks for the name of a file to write, with the platform's file dialog,
// starting in SaveFolder(kind) with suggestedName filled in. Empty when the
// user cancels.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                        const QString& filter, SaveKind kind);

// Where tests stand in for the user. While a StandIn exists, no message box
// is shown: each message is recorded in Shown and answered with the first of
// Answers, else with Otherwise, else with the message's default button (what
// Enter would press). One at a time.
class StandIn {
  public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::vector<Message> Shown;
    std::deque<Answer> Answers;
    std::optional<Answer> Otherwise;
    // What the user does while the message is up, before answering it.
    std::function<void(const Message&)> WhileShown;
    // The answer to a save-file dialog (its caption is given); empty cancels,
    // as does a stand-in without it.
    std::function<QString(const QString& caption)> SaveFileName;
    // The file each save-file dialog started with: its folder and the
    // suggested name.
    std::vector<QString> SaveFileStarts;

    // The texts of the messages shown, in order.
    std::vector<std::string> Texts() const;

    // The stand-in that answers now, or null when the user does.
    static StandIn* Current();
    Answer Take(const Message& message);
};

} // namespace platform
