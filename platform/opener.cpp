#include "platform/opener.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {
// Whether window is inside owner or is a window made under it (help that
// stays usable beside a dialog is one).
bool Within(const QWidget* window, const QWidget* owner) {
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}
} // namespace

QWidget* Opener(QWidget* fallback) {
    QWidget* active = QApplication::activeWindow();
    // While a modal dialog is up, only it and the windows made under it take
    // input, so what opens now is opened from there, even before the window
    // system has told that the dialog has the focus.
    if (QWidget* modal = QApplication::activeModalWidget())
        if (!Within(active, modal)) return modal;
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
