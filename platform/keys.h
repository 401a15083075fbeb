#pragma once
// Keys act when they are released. A window that sees keys before its
// controls installs a KeyUpWatcher (the application object must be a
// platform::Application): it is told of every key release in the
// window or any of its controls first, and the focused control's own
// handling runs afterwards.
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace platform {

class KeyUpWatcher : public QObject {
    Q_OBJECT
  public:
    // target is the widget that received the release.
    using Handler = std::function<void(QKeyEvent* event, QWidget* target)>;
    // Watches window and every widget inside it.
    KeyUpWatcher(QWidget* window, Handler handler);
    ~KeyUpWatcher() override;

    // Called by the application object for every key release, before the
    // receiver sees it: tells each watcher whose window holds the receiver.
    static void Deliver(QKeyEvent* event, QWidget* receiver);

  private:
    QPointer<QWidget> window_;
    Handler handler_;
};

// True when the key event is Ctrl+Tab (other modifiers do not matter).
bool IsCtrlTab(const QKeyEvent* event);

} // namespace platform
