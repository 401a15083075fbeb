#pragma once
// Which window a dialog belongs to. A dialog, message box or file dialog
// belongs to the window the user opened it from: the window manager keeps
// that window directly below it, leaves the other windows where they are,
// and gives that window the focus back when the dialog closes. The program's
// dialogs are made once, as children of the main window, and are opened from
// several windows; so the window they belong to is chosen each time one
// opens, not when it is made.
class QWidget;

namespace platform {

// The window that opens a dialog now: the modal dialog that is up, else the
// program's active window, the one the user works in; else fallback's window
// (or null).
QWidget* Opener(QWidget* fallback);

// Makes window, a top-level window that is being shown, belong to its
// opener. Called from its show event, before the window manager sees it.
void BelongToOpener(QWidget* window);

} // namespace platform
