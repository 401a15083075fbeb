// The program entry: the application, its number format, its windows and the
// message loop.
#include "platform/application.h"
#include <QLocale>
#include <QSocketNotifier>
#include <clocale>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
#include "platform/settings.h"
#include "reports/report.h"

namespace {

int terminationPipe[2] = {-1, -1};

// The end of a session (log out, shut down) asks the program to quit with
// SIGTERM or SIGHUP. The handler only writes a byte to a pipe, the one safe
// thing to do there; the event loop reads it and ends the program.
void OnTermination(int) {
    const char byte = 1;
    // Only a write is safe here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(terminationPipe[1], &byte, 1);
}

// What a request to end does depends on how far the program has got. It is
// watched from the start, so that a message shown before the main window
// (a damaged diary, a diary in use) ends with the program too.
class Termination : public QObject {
  public:
    explicit Termination(QObject* parent) : QObject(parent) {
        if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            // The program runs on; only an end asked for by a signal would
            // then go without the close's save.
            std::fprintf(stderr,
                         "zorvan: warning: a request to end (SIGTERM, SIGHUP) will not save the "
                         "diary first: %s\n",
                         std::strerror(errno));
            return;
        }
        struct sigaction action {};
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
        auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { Requested(); });
    }

    // From now on a request closes form as the user would.
    void Running(QWidget* form) { form_ = form; }
    // A request came before the main window was shown.
    bool EndRequested() const { return endRequested_; }

  private:
    void Requested() {
        // The bytes are read every time, or the notifier would fire again at
        // once and for ever. Signals that came together count once.
        char bytes[64];
        while (::read(terminationPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (!form_) {
            // Nothing has been confirmed yet, so nothing is written: a damaged
            // diary stays as it was found, beside its copy. Every event loop
            // ends now and any later one at once (the start-up message with
            // it), and main returns before the main window is shown.
            endRequested_ = true;
            QCoreApplication::exit(0);
            return;
        }
        if (closing_) {
            // The close this program started still waits for an answer (a
            // save that failed): a further request ends without it.
            QCoreApplication::exit(0);
            return;
        }
        closing_ = true;
        // The main window is closed as the user would close it, so that the
        // day's work is saved; closing it ends the program.
        const bool closed = form_->close();
        closing_ = false;
        // A close the user started is still asking its question; the program
        // ends without waiting for the answer.
        if (closed && form_->isVisible()) QCoreApplication::exit(0);
    }

    QWidget* form_ = nullptr;
    bool endRequested_ = false;
    bool closing_ = false;
};

} // namespace

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    // A session that ends (log out, shut down) asks the program to quit with
    // SIGTERM or SIGHUP, at any moment from here on.
    auto* termination = new Termination(&app);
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

    // The diary named on the command line, else the one zorvan-cli opens
    // too. Qt has taken its own options out of argv by now; the name keeps
    // its bytes, and a relative one is read from where the program was
    // started. Everything kept beside the diary (lock, copies, running
    // record) follows its path.
    std::string dataPath;
    if (argc > 1) {
        std::error_code error;
        if (*argv[1]) dataPath = std::filesystem::absolute(argv[1], error).string();
        if (dataPath.empty()) {
            platform::ShowError(nullptr,
                                QString::fromStdString("The diary \"" + std::string(argv[1]) +
                                                       "\" cannot be opened: it names no file."),
                                zorvan::kProgramTitle);
            return 2;
        }
    } else {
        std::string noDiary;
        dataPath = zorvan::DefaultDataPath(&noDiary);
        if (dataPath.empty()) {
            platform::ShowError(
                nullptr, QString::fromStdString("The diary cannot be opened: " + noDiary + "."),
                zorvan::kProgramTitle);
            return 1;
        }
        // The window writes the diary: its folder is made now, for the lock.
        const std::string noFolder = zorvan::CreateDataDirectory();
        if (!noFolder.empty()) {
            platform::ShowError(nullptr,
                                QString::fromStdString("The diary " + dataPath +
                                                       " cannot be opened: " + noFolder + "."),
                                zorvan::kProgramTitle);
            return 1;
        }
    }
    // One window per diary: zorvan-cli and sync tools may write beside it
    // (its saves merge what they wrote), but two windows would each keep
    // reloading what the other saved.
    zorvan::DiaryLock lock(zorvan::DiaryLock::Role::Window);
    if (!lock.TryLock(dataPath)) {
        platform::ShowError(nullptr, QString::fromStdString(lock.Message(dataPath)),
                            zorvan::kProgramTitle);
        return 1;
    }

    // What the windows remember of the last run; the defaults when there is
    // nothing usable.
    platform::WindowSettings settings = platform::WindowSettings::Load();

    // The main window comes first: creating it loads the diary. The other
    // windows are created hidden and live until the end.
    zorvan::TForm1 form(dataPath);
    if (termination->EndRequested()) return 0;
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
        if (form.MayChange()) form.Document->Editor().ReplaceTable(table, workTable);
    };
    category->Commit = commit;
    comb->Commit = commit;
    form.OnCategories = [&form, category] {
        if (form.MayChange()) category->EditCategories(form.Document->Categories());
    };
    form.OnReports = [&form, report] {
        zorvan::OpenDiary& diary = *form.Document;
        report->DataPath = diary.FilePath();
        report->CategoryTable = &diary.Categories();
        report->OpenFrom(&form, &diary.Days(), &diary.Compounds());
    };
    form.ReportsVisible = [report] { return report->isVisible(); };
    // Undo and redo work from the reports window too, and it shows what they
    // put back.
    report->OnUndo = [&form] { form.UndoClick(); };
    report->OnRedo = [&form] { form.RedoClick(); };
    form.OnRestored = [report] {
        if (report->isVisible()) report->FormShow();
    };
    form.OnReloaded = [report] { report->TablesReloaded(); };

    // The settings are written when the user changes an option, when the
    // reports window closes and when the program ends; a failure to write
    // them is not worth a message.
    report->ApplySettings(settings);
    const auto keepSettings = [&settings, &form, report] {
        settings.MainWindow = platform::PlaceOf(&form);
        report->StoreSettings(settings);
        settings.Save();
    };
    report->OnSettingsChanged = keepSettings;
    QObject::connect(&form, &zorvan::TForm1::Closed, &app, keepSettings);
    platform::RestorePlace(&form, settings.MainWindow);

    // Closing the main window ends the program, also while the reports
    // window is still open.
    QObject::connect(&form, &zorvan::TForm1::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    termination->Running(&form);
    form.show();
    return app.exec();
}
