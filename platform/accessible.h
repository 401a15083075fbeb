#pragma once
// What screen readers are told about controls whose look differs from what
// they are.
class QAbstractButton;
class QWidget;

namespace platform {

// button is a checkable push button of an exclusive group, a radio button
// drawn as a push button: screen readers announce it as a radio button, and
// its toggle action chooses it (Qt itself would call it a check box).
void AnnounceAsRadioButton(QAbstractButton* button);

enum class WindowRole { Frame, Dialog };

// window is a top-level window made from a plain widget, which Qt would
// announce as a mere filler: screen readers announce it as a frame (an
// application window like the main window) or a dialog, with its title.
void AnnounceAsWindow(QWidget* window, WindowRole role);

} // namespace platform
