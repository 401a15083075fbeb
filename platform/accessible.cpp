#include "platform/accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {

namespace {

const char* const kRadioButton = "announcedAsRadioButton";
const char* const kWindowRole = "announcedWindowRole";

class RadioButtonAccessible : public QAccessibleWidget {
  public:
    explicit RadioButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && Button()->accessibleName().isEmpty()) {
            QString name = Button()->text();
            name.remove(QLatin1Char('&'));
            return name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A radio button is chosen, never unchosen: toggling the chosen one
        // leaves it as it is, as the exclusive group would.
        if (widget()->isEnabled() && !Button()->isChecked()) Button()->setChecked(true);
    }

  private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button && button->property(kRadioButton).toBool()) return new RadioButtonAccessible(button);
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant role = widget ? widget->property(kWindowRole) : QVariant();
    // The name of a window is its title (QAccessibleWidget reads it).
    if (role.isValid() && widget->isWindow())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

// Makes the next question about widget go to Factory.
void Reannounce(QWidget* widget) {
    static const bool installed = [] {
        // Factories installed later are asked first, so this one comes
        // before the one Qt's widgets bring.
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    // A widget may have been announced as it was made, and Qt keeps the
    // interface it made for that; drop it so that the next question gets
    // this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void AnnounceAsRadioButton(QAbstractButton* button) {
    button->setProperty(kRadioButton, true);
    Reannounce(button);
}

void AnnounceAsWindow(QWidget* window, WindowRole role) {
    window->setProperty(kWindowRole, role == WindowRole::Dialog
                                         ? static_cast<int>(QAccessible::Dialog)
                                         : static_cast<int>(QAccessible::Window));
    Reannounce(window);
}

} // namespace platform
