// The main window and its open diary: opening it and telling what was found,
// the title, taking in what another writer saved, and the save of the close.
// The diary itself is in diary/opendiary.h; here it is only shown.
#include <QCloseEvent>
#include <QTime>
#include <QTimer>

#include "data/paths.h"
#include "data/textforms.h"
#include "mainwindow/main.h"
#include "mainwindow/outside.h"
#include "mainwindow/progr.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace zorvan {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

void Warn(QWidget* parent, const QString& text) {
    platform::ShowWarning(parent, text, kProgramTitle);
}

} // namespace

void TForm1::ConnectDocument() {
    Document->ScheduleSave = [this](int ms) { saveTimer_->start(ms); };
    Document->Changed = [this] { EditMenuChange(); };
    Document->SaveFinished = [this](const SaveOutcome&) { UpdateTitle(); };
    Document->DiskChanged = [this] {
        if (Outside) Outside->Poke();
    };
    Document->Reloaded = [this](const MergeReport& report) { ShowOutsideChange(report); };
}

void TForm1::LoadDiary() {
    if (!Document->FileExists()) return;
    OpenResult result;
    {
        std::unique_ptr<TfrmPrg> progress = TfrmPrg::ForLoading();
        result = Document->Open(progress.get());
    }
    if (!result.Damaged()) {
        // Whole, but the user may not write it: the title says so for good,
        // and this says why once.
        if (Document->ReadOnly())
            Warn(this, QString("The diary file \"%1\" is opened read-only: %2.\n\n"
                               "You can look at it, but nothing can be changed. To change it, "
                               "give yourself the right to write it, then start the program "
                               "again.")
                           .arg(Utf8(Document->DataPath()), Utf8(Document->ReadOnlyReason())));
        return;
    }

    QString text;
    switch (result.Status) {
    case LoadStatus::CannotOpen:
        text = QString("The diary file \"%1\" could not be read: %2.\n\n"
                       "The diary is opened read-only: nothing can be changed, and nothing is "
                       "saved over the file. Check that you may read and write it (its owner "
                       "and permissions), then start the program again.")
                   .arg(Utf8(Document->DataPath()), Utf8(result.Message));
        Warn(this, text);
        return;
    case LoadStatus::ExtraBytes:
        text = QString("The diary file \"%1\" is damaged: %2.\n\n"
                       "Everything before them has been loaded; they will not be saved "
                       "with the diary.")
                   .arg(Utf8(Document->DataPath()), Utf8(result.Message));
        break;
    default:
        text = QString("The diary file \"%1\" is damaged: %2.\n\n"
                       "Everything before the damaged place has been loaded; "
                       "what came after it is missing.")
                   .arg(Utf8(Document->DataPath()), Utf8(result.Message));
        break;
    }
    if (!result.DamagedCopyPath.empty()) {
        text += QString("\n\nThe file as it was found has been copied to \"%1\".")
                    .arg(Utf8(SplitPath(result.DamagedCopyPath).File));
        if (Document->ReadOnly())
            text += QString("\n\nThe diary is opened read-only: %1.")
                        .arg(Utf8(Document->ReadOnlyReason()));
    } else
        text += QString("\n\nThe file could not be copied aside: %1. "
                        "The diary is therefore opened read-only: nothing can be changed, and "
                        "nothing is saved over the file. Free some space on the disk (or make "
                        "the folder writable), then start the program again.")
                    .arg(Utf8(result.CopyError));
    Warn(this, text);
}

bool TForm1::MayChange() {
    if (!Document->ReadOnly()) return true;
    Warn(this, QString("The diary is open read-only: %1.\n\nNothing can be changed. Start the "
                       "program again once that is put right.")
                   .arg(Utf8(Document->ReadOnlyReason())));
    return false;
}

// ---- the diary beside the window ----

void TForm1::UpdateTitle() {
    // A failing disk must not put up a box at every change: the title tells,
    // every later change tries again, and the close asks what to do.
    QString title = kMainWindowTitle;
    if (Document->ReadOnly()) title += " (read-only)";
    if (Document->SaveFailing()) title += " (not saved)";
    if (!updatedAt_.isEmpty()) title += " (updated from outside at " + updatedAt_ + ")";
    setWindowTitle(title);
}

void TForm1::ShowRunning() {
    if (Ready) DayListChange();
}

void TForm1::ShowPlaced(const std::vector<int32_t>& days) {
    FillDayList();
    if (!days.empty()) DayList->SelectOnly(days.back());
}

void TForm1::FollowDisk() {
    // The selected day is found again by its date and its place among the
    // days of that date.
    double date = 0;
    int sameDate = -1;
    if (CurrentDay) {
        date = CurrentDay->Date;
        sameDate = 0;
        for (int32_t i = 0; i < CurrentDayIndex; ++i)
            if (Document->Days().At<TTimeArray>(i)->Date == date) ++sameDate;
    }
    // Nothing new (this window's own save, most often), a file that is not
    // whole, or a save on its way: the tables and the lists stay as they
    // are. Otherwise the lists were filled anew (see ShowOutsideChange).
    if (!Document->Reload()) return;
    for (int32_t i = 0; sameDate >= 0 && i < Document->Days().Count(); ++i) {
        if (Document->Days().At<TTimeArray>(i)->Date != date || sameDate-- > 0) continue;
        DayList->SelectOnly(i);
        DayList->ScrollToRow(i);
        break;
    }
}

void TForm1::ShowOutsideChange(const MergeReport& report) {
    // The days shown are gone: they are filled anew.
    CurrentDay = nullptr;
    CurrentDayIndex = -1;
    EditMenuChange();
    FillDayList();
    updatedAt_ = QTime::currentTime().toString("HH:mm");
    UpdateTitle();
    if (OnReloaded) OnReloaded();
    TellConflicts(report);
}

void TForm1::TellConflicts(const MergeReport& report) {
    if (report.conflicts.empty()) return;
    QString names;
    for (const MergeConflict& conflict : report.conflicts)
        names += "\n" + Utf8(ConflictText(conflict));
    Warn(this, QString("The diary was changed here and elsewhere at the same time. Both versions "
                       "of these were kept:\n%1\n\nA day named here holds the records of both "
                       "sides and is open again: look at its gaps and overlaps, delete what is "
                       "there twice, and calculate it again. A category or compound category "
                       "of the other side is kept under its name with \"(conflict)\" added.")
                   .arg(names));
}

bool TForm1::FormClose() {
    // The close writes the diary as it is now, after anything still on its
    // way (see OpenDiary::SaveForClose).
    saveTimer_->stop();
    if (Document->ReadOnly()) {
        Document->SaveNow();
        return true;
    }
    for (;;) {
        SaveOutcome result;
        {
            std::unique_ptr<TfrmPrg> progress = TfrmPrg::ForSaving();
            result = Document->SaveForClose(progress.get());
        }
        if (result.Ok) {
            UpdateTitle();
            for (const std::string& warning : result.Warnings)
                Warn(this, QString("The diary has been saved to \"%1\", but a copy of it "
                                   "could not be kept.\n\n%2.")
                               .arg(Utf8(Document->DataPath()), Utf8(warning)));
            // The last save merged with a change made elsewhere: the user
            // hears of conflicts before the window goes.
            TellConflicts(result.Report);
            return true;
        }
        platform::Message m;
        m.parent = this;
        m.caption = kProgramTitle;
        m.icon = platform::Icon::Error;
        m.buttons = platform::Buttons::RetryDiscardCancel;
        m.defaultAnswer = platform::Answer::Retry;
        m.retryText = "Try Again";
        m.discardText = "Close Without Saving";
        // The reason may name only a folder or the file's permissions.
        m.text = QString("The diary \"%1\" could not be saved.\n\n%2.\n\n"
                         "If you close without saving, every change since the diary was "
                         "last saved is lost. Cancel keeps the program open.")
                     .arg(Utf8(Document->DataPath()), Utf8(result.Message));
        switch (platform::ShowMessage(m)) {
        case platform::Answer::Retry:
            continue;
        case platform::Answer::Discard:
            return true;
        default:
            return false;
        }
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}

} // namespace zorvan
