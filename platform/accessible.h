#pragma once
// What screen readers are told about controls whose look differs from what
// they are.
class QAbstractButton;

namespace platform {

// button is a checkable push button of an exclusive group, a radio button
// drawn as a push button: screen readers announce it as a radio button, and
// its toggle action chooses it (Qt itself would call it a check box).
void AnnounceAsRadioButton(QAbstractButton* button);

} // namespace platform
