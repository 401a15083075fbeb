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

bool HaveApplication() {
    return dynamic_cast<Application*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

KeyUpWatcher::KeyUpWatcher(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
    Watchers().push_back(this);
    if (!HaveApplication()) Watch(window);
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
        if (std::find(Watchers().begin(), Watchers().end(), w) == Watchers().end()) continue;
        QWidget* window = w->window_;
        if (window && w->handler_ && (window == receiver || window->isAncestorOf(receiver)))
            w->handler_(event, receiver);
    }
}

void KeyUpWatcher::Watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) Watch(child);
}

bool KeyUpWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) Watch(child);
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* target = qobject_cast<QWidget*>(watched);
        // A release that the focused control does not take travels on to its
        // parents; the window has seen it already at the control.
        const bool passedOn = event == lastEvent_ && lastTarget_ && target &&
                              target != lastTarget_ && target->isAncestorOf(lastTarget_);
        if (!passedOn && target && !key->isAutoRepeat() && handler_) {
            lastEvent_ = event;
            lastTarget_ = target;
            handler_(key, target);
        }
    }
    return false;
}

bool IsCtrlTab(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           (event->modifiers() & Qt::ControlModifier);
}

} // namespace platform
