#include "mainwindow/outside.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "data/conflictcopies.h"
#include "data/paths.h"
#include "mainwindow/main.h"
#include "mainwindow/tracking.h"
#include "platform/messagebox.h"

namespace zorvan {

OutsideChanges::OutsideChanges(TForm1* form) : QObject(form), form_(form) {
    file_ = QString::fromStdString(form->Store->DataPath());
    folder_ = QString::fromStdString(SplitPath(form->Store->DataPath()).Dir);
    watcher_ = new QFileSystemWatcher(this);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &OutsideChanges::Look);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &OutsideChanges::Poke);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &OutsideChanges::Poke);
}

void OutsideChanges::Start() {
    // A diary that could not be read is neither followed nor merged into:
    // nothing of it would be written anyway.
    if (form_->Store->ReadOnly()) return;
    Watch();
    Poke();
}

void OutsideChanges::Watch() {
    // A file replaced by a rename is a new file: the watch on the old one
    // ended with it, so it is set again each time.
    if (!watcher_->directories().contains(folder_) && QFileInfo(folder_).isDir())
        watcher_->addPath(folder_);
    if (!watcher_->files().contains(file_) && QFileInfo(file_).isFile()) watcher_->addPath(file_);
}

void OutsideChanges::Poke() {
    if (!timer_->isActive()) timer_->start(kSettleMs);
}

void OutsideChanges::Look() {
    Watch();
    if (asking_) return;
    // A record started or stopped by zorvan-cli shows at once, unsaved
    // changes or not: it lives in a file of its own.
    form_->Tracker->Refresh();
    if (!form_->CanFollowDisk()) {
        // A dialog is open or a save is on its way: once it is done.
        timer_->start(kRetryMs);
        return;
    }
    form_->ReloadFromDisk();
    AskAboutConflictCopies();
}

void OutsideChanges::AskAboutConflictCopies() {
    if (form_->Store->ReadOnly()) return;
    asking_ = true;
    for (const std::string& copy : FindConflictCopies(form_->Store->DataPath())) {
        const QString path = QString::fromStdString(copy);
        if (declined_.contains(path)) continue;
        const QString name = QFileInfo(path).fileName();
        if (platform::AskYesNo(form_, QString("Merge \"%1\" into your diary?").arg(name),
                               kProgramTitle) != platform::Answer::Yes) {
            declined_.insert(path);
            continue;
        }
        // Merged or not, a copy that was looked at is never asked about again
        // in this run; a copy that could not be read stays where it is.
        declined_.insert(path);
        if (!form_->MergeCopy(copy)) continue;
        const MoveResult moved = MoveIntoBackups(form_->Store->DataPath(), copy);
        if (!moved.Ok)
            platform::ShowWarning(form_,
                                  QString("\"%1\" was merged into your diary, but it could not be "
                                          "moved into the backups folder: %2.")
                                      .arg(name, QString::fromStdString(moved.Message)),
                                  kProgramTitle);
    }
    asking_ = false;
}

} // namespace zorvan
