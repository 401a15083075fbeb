#include "mainwindow/outside.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include "data/conflictcopies.h"
#include "data/paths.h"
#include "diary/opendiary.h"
#include "mainwindow/diaryview.h"
#include "mainwindow/main.h"
#include "mainwindow/tracking.h"
#include "platform/messagebox.h"

namespace zorvan {

OutsideChanges::OutsideChanges(OpenDiary& diary, DiaryView& view, Tracking* tracking,
                               QObject* parent)
    : QObject(parent), diary_(diary), view_(view), tracking_(tracking) {
    file_ = QString::fromStdString(diary.FilePath());
    folder_ = QString::fromStdString(SplitPath(diary.FilePath()).Dir);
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
    if (diary_.ReadOnly()) return;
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

int OutsideChanges::NextLookInMs() const {
    return timer_->isActive() ? timer_->remainingTime() : -1;
}

void OutsideChanges::Look() {
    Watch();
    if (asking_) {
        // A question about a conflict copy is open: the change is looked at
        // again once it is answered, or it would show only at the next one.
        ++heldBack_;
        timer_->start(kRetryMs);
        return;
    }
    // A record started or stopped by zorvan-cli shows at once, unsaved
    // changes or not: it lives in a file of its own.
    if (tracking_) tracking_->Refresh();
    if (QApplication::activeModalWidget() || !diary_.CanFollowDisk()) {
        // A dialog is open or a save is on its way: once it is done.
        ++heldBack_;
        timer_->start(kRetryMs);
        return;
    }
    view_.FollowDisk();
    AskAboutConflictCopies();
    ++looks_;
}

void OutsideChanges::AskAboutConflictCopies() {
    if (diary_.ReadOnly()) return;
    asking_ = true;
    for (const std::string& copy : FindConflictCopies(diary_.FilePath())) {
        const QString path = QString::fromStdString(copy);
        if (declined_.contains(path)) continue;
        const QString name = QFileInfo(path).fileName();
        QWidget* window = view_.ViewWindow();
        if (platform::AskYesNo(window, QString("Merge \"%1\" into your diary?").arg(name),
                               kProgramTitle) != platform::Answer::Yes) {
            declined_.insert(path);
            continue;
        }
        // Merged or not, a copy that was looked at is never asked about again
        // in this run; one that was not merged stays where it is.
        declined_.insert(path);
        TellCopyMerge(name, diary_.MergeCopy(copy));
    }
    asking_ = false;
}

void OutsideChanges::TellCopyMerge(const QString& name, const CopyMergeOutcome& outcome) {
    using Failure = CopyMergeOutcome::Failure;
    QWidget* window = view_.ViewWindow();
    const QString why = QString::fromStdString(outcome.Why);
    QString text;
    switch (outcome.failure) {
    case Failure::None:
        break;
    case Failure::NotRead:
        text = QString("\"%1\" could not be read: %2.\n\nIt was not merged and is left where it "
                       "is.")
                   .arg(name, why);
        break;
    case Failure::Damaged:
        text = QString("\"%1\" is damaged: %2.\n\nIt was not merged and is left where it is.")
                   .arg(name, why);
        break;
    case Failure::Busy:
    case Failure::NotSaved:
        text = QString("\"%1\" was not merged: your diary could not be saved: %2.\n\nThe copy is "
                       "left where it is; you will be asked about it again the next time the "
                       "program starts.")
                   .arg(name, why);
        break;
    case Failure::NotWhole:
        text = QString("\"%1\" was merged into your diary, but %2, so the copy is left where it "
                       "is.")
                   .arg(name, why);
        break;
    case Failure::NotMoved:
        text = QString("\"%1\" was merged into your diary, but it could not be moved into the "
                       "backups folder, so it is left where it is: %2.")
                   .arg(name, why);
        break;
    }
    for (const std::string& warning : outcome.Warnings)
        text += (text.isEmpty() ? "" : "\n\n") + QString::fromStdString(warning) + ".";
    if (!text.isEmpty()) platform::ShowWarning(window, text, kProgramTitle);
}

} // namespace zorvan
