#include "platform/application.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/keys.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    // A release that the control does not take travels on to its parents
    // inside this one call, so here every release is seen exactly once.
    if (event->type() == QEvent::KeyRelease && receiver->isWidgetType())
        KeyUpWatcher::Deliver(static_cast<QKeyEvent*>(event), static_cast<QWidget*>(receiver));
    return QApplication::notify(receiver, event);
}

} // namespace platform
