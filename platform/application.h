#pragma once
// The application object of the program and of the window tests. It lets the
// windows that asked for it see each key release once, before the control
// that receives it.
#include <QApplication>

namespace platform {

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
