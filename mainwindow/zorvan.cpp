// The program entry. Until the diary window is built, a plain window stands in
// for it: it loads the diary at start and saves it when it is closed.
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QWidget>

#include "data/datafile.h"
#include "data/paths.h"

namespace {

const char* const kTitle = "Quen's Zorvan Calculator v1.1 beta";

class MainFrame : public QWidget {
  public:
    MainFrame() {
        setWindowTitle(kTitle);
        setFixedSize(738, 507);
        path_ = zorvan::DefaultDataPath();
        zorvan::LoadTables(path_, Tables());
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        zorvan::SaveOptions options;
        options.BackupPath = zorvan::ExecutableDirectory() + "base.bak";
        zorvan::SaveResult r = zorvan::SaveTables(path_, Tables(), options);
        if (!r.Ok) {
            auto answer = QMessageBox::warning(this, kTitle,
                                               QString::fromStdString(r.Message) +
                                                   "\n\nClose without saving?",
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return;
            }
        }
        event->accept();
    }

  private:
    zorvan::Tables Tables() { return {categories_, days_, compounds_}; }
    std::string path_;
    zorvan::TArray categories_{&zorvan::TCategory::Class};
    zorvan::TDays days_;
    zorvan::TArray compounds_{&zorvan::TCombined::Class};
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(kTitle);
    MainFrame frame;
    frame.show();
    return app.exec();
}
