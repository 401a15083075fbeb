// The program entry: the application, its number format, its windows and the
// message loop.
#include "platform/application.h"
#include <QLocale>
#include <QSocketNotifier>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "categories/EditMember.h"
#include "categories/category.h"
#include "categories/combine.h"
#include "categories/compcat.h"
#include "categories/editcat.h"
#include "data/diaryedit.h"
#include "data/lock.h"
#include "data/paths.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"
#include "reports/report.h"

namespace {

int terminationPipe[2] = {-1, -1};

// The end of a session (log out, shut down) asks the program to quit with
// SIGTERM or SIGHUP. The handler only writes a byte to a pipe, the one safe
// thing to do there; the event loop reads it and closes the main window.
void OnTermination(int) {
    const char byte = 1;
    // Only a write is safe here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(terminationPipe[1], &byte, 1);
}

QSocketNotifier* WatchTermination(QObject* parent) {
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, parent);
}

} // namespace

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    // A session that ends (log out, shut down) asks the program to quit with
    // SIGTERM: the main window is closed as the user would close it, so that
    // the day's work is saved instead of lost.
    QSocketNotifier* terminate = WatchTermination(&app);
    // Only the application name: a display name would be appended to every
    // window title by the platform.
    QApplication::setApplicationName(zorvan::kProgramTitle);

    // Number text always uses "." as the decimal separator, whatever the
    // user's locale says. Weekday names are read from the locale separately,
    // so the user still sees them in their own language.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(numbers);
    std::setlocale(LC_NUMERIC, "C");

    platform::InstallHelpViewer();

    // Two programs on one diary would each save their own version at close,
    // and the one closed last would silently undo the other's work.
    const std::string dataPath = zorvan::DefaultDataPath();
    zorvan::DiaryLock lock;
    if (!lock.TryLock(dataPath)) {
        platform::ShowError(nullptr, QString::fromStdString(lock.Message(dataPath)),
                            zorvan::kProgramTitle);
        return 1;
    }

    // The main window comes first: creating it loads the diary. The other
    // windows are created hidden and live until the end.
    zorvan::TForm1 form(dataPath);
    auto* editCat = new zorvan::TfrmEditCat(&form);
    auto* category = new zorvan::TfrmCategory(editCat, &form);
    auto* editDay = new zorvan::TfrmEditDay(&form);
    auto* day = new zorvan::TfrmDay(&form);
    auto* compCat = new zorvan::TfrmCompCat(&form);
    auto* editMember = new zorvan::TfrmEditMember(&form);
    auto* comb = new zorvan::TfrmComb(compCat, editMember, &form);
    auto* report = new zorvan::TfrmReport(comb, &form);

    form.SetDialogs(day, editDay);
    // The dialogs commit their working copies through the main window's
    // editor, like every other change of the diary.
    const auto commit = [&form](zorvan::TArray& table, const zorvan::TArray& workTable) {
        form.Editor->ReplaceTable(table, workTable);
    };
    category->Commit = commit;
    comb->Commit = commit;
    form.OnCategories = [&form, category] { category->EditCategories(*form.CategoryTable); };
    form.OnReports = [&form, report] {
        report->OpenFrom(&form, form.DayTable, form.CompoundTable);
    };
    form.ReportsVisible = [report] { return report->isVisible(); };
    // Undo and redo work from the reports window too, and it shows what they
    // put back.
    report->OnUndo = [&form] { form.UndoClick(); };
    report->OnRedo = [&form] { form.RedoClick(); };
    form.OnRestored = [report] {
        if (report->isVisible()) report->FormShow();
    };

    // Closing the main window ends the program, also while the reports
    // window is still open.
    QObject::connect(&form, &zorvan::TForm1::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (terminate)
        QObject::connect(terminate, &QSocketNotifier::activated, &form, [&form, terminate] {
            // The bytes are read, or the notifier would fire again at once
            // and for ever. Signals that came together close the window once.
            char bytes[64];
            while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
            }
            terminate->setEnabled(false);
            form.close();
            // Closing was cancelled (the user chose to keep working after a
            // failed save): the next signal tries again.
            terminate->setEnabled(true);
        });
    form.show();
    return app.exec();
}
