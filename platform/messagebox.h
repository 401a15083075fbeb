#pragma once
// Message boxes with a caption, an icon, a set of buttons and a default
// button. Every message of the program goes through ShowMessage, so that a
// test can read what would be shown and answer it.
#include <QString>
#include <functional>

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
    QString retryText, discardText;
};

// Shows the message modally and returns the button pressed (Escape or the
// close box answer Cancel, or No where there is no Cancel, or Ok).
Answer ShowMessage(const Message& message);

// Shorthands for the common kinds.
void ShowError(QWidget* parent, const QString& text, const QString& caption);
Answer AskYesNo(QWidget* parent, const QString& text, const QString& caption);

// Tests set a handler that answers instead of the user; an empty handler
// shows real message boxes again.
using MessageHandler = std::function<Answer(const Message&)>;
void SetMessageHandler(MessageHandler handler);

} // namespace platform
