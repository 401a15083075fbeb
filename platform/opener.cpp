#include "platform/opener.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

QWidget* Opener(QWidget* fallback) {
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return active;
    return fallback ? fallback->window() : nullptr;
}

void BelongToOpener(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    QWidget* parent = window->parentWidget();
    QWidget* opener = Opener(parent);
    // Without a window to belong to, the window keeps its parent's.
    if (!opener || opener == window || !opener->windowHandle()) return;
    handle->setTransientParent(opener->windowHandle());
}

} // namespace platform
