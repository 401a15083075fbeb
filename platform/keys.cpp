/*
 * Hands key releases to the windows that asked for them. Each watcher lists itself when
 * constructed and leaves when destroyed; Application::notify calls Deliver, which runs the
 * handlers whose window is or contains the receiver.
 */
#include "platform/keys.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/application.h"

namespace platform {

namespace {

std::vector<KeyUpWatcher*>& Watchers() {
    static std::vector<KeyUpWatcher*> watchers;
    return watchers;
}

} // namespace

KeyUpWatcher::KeyUpWatcher(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    // Releases arrive through the program's application object.
    Q_ASSERT(dynamic_cast<Application*>(QCoreApplication::instance()));
    Watchers().push_back(this);
}

KeyUpWatcher::~KeyUpWatcher() {
    auto& w = Watchers();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

void KeyUpWatcher::Deliver(QKeyEvent* event, QWidget* receiver) {
    if (event->isAutoRepeat()) return;
    // A handler may open a dialog whose watcher joins the list meanwhile.
    const std::vector<KeyUpWatcher*> watchers = Watchers();
    for (KeyUpWatcher* w : watchers) {
        // An earlier handler in this loop may have destroyed w, so the copied pointer is looked up
        // in the live list before it is dereferenced.
        if (std::find(Watchers().begin(), Watchers().end(), w) == Watchers().end()) continue;
        QWidget* window = w->window_;
        if (window && w->handler_ && (window == receiver || window->isAncestorOf(receiver)))
            w->handler_(event, receiver);
    }
}

bool IsCtrlTab(const QKeyEvent* event) {
    // Qt reports Shift+Tab as Key_Backtab, so Ctrl+Shift+Tab matches too.
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           (event->modifiers() & Qt::ControlModifier);
}

} // namespace platform
