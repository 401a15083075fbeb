#include "mainwindow/tracking.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "data/textforms.h"
#include "diary/opendiary.h"
#include "mainwindow/diaryview.h"
#include "mainwindow/main.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "track/track.h"

namespace zorvan {

namespace {

QString Text(const std::string& bytes) {
    return platform::Decode(bytes);
}

} // namespace

QComboBox* CategoryChoice(QWidget* dialog, const TArray& categories, const QString& objectName) {
    auto* box = new QComboBox(dialog);
    box->setObjectName(objectName);
    for (int32_t i = 0; i < categories.Count(); ++i)
        box->addItem(Text(categories.Get(i)->Name));
    return box;
}

Tracking::Tracking(OpenDiary& diary, DiaryView& view, QObject* parent)
    : QObject(parent), diary_(diary), view_(view) {
    // The minutes so far go on while nobody touches the window: those who
    // show them (the tray) hear of it every minute. The running row itself
    // reads "start .. now" and needs no redrawing, which would also lose
    // the record the user selected.
    minute_ = new QTimer(this);
    minute_->setInterval(60 * 1000);
    connect(minute_, &QTimer::timeout, this, [this] {
        if (Running()) emit Changed();
    });
}

void Tracking::CreateMenu(QMenuBar* bar) {
    Menu = bar->addMenu("&Track");
    Menu->setObjectName("TrackMenu");
    Start = Menu->addAction("Start...");
    Start->setObjectName("TrackStart");
    Start->setShortcut(QKeySequence(Qt::Key_F6));
    connect(Start, &QAction::triggered, this, &Tracking::StartClick);
    Stop = Menu->addAction("Stop");
    Stop->setObjectName("TrackStop");
    Stop->setShortcut(QKeySequence(Qt::Key_F7));
    connect(Stop, &QAction::triggered, this, &Tracking::StopClick);
    Continue = Menu->addAction("Continue");
    Continue->setObjectName("TrackContinue");
    Continue->setShortcut(QKeySequence(Qt::Key_F8));
    connect(Continue, &QAction::triggered, this, &Tracking::ContinueClick);
    UpdateActions();
}

void Tracking::Refresh() {
    const RunningState now = diary_.ReadRunning();
    const bool same = now.Status == state_.Status &&
                      (now.Status != RunningState::Status::Running || now.Record == state_.Record);
    state_ = now;
    if (Running()) {
        if (!minute_->isActive()) minute_->start();
    } else {
        minute_->stop();
    }
    UpdateActions();
    if (!same) view_.ShowRunning();
    emit Changed();
}

std::optional<QStringList> Tracking::RowFor(int32_t dayIndex) const {
    if (!Running()) return std::nullopt;
    if (OpenDayOf(diary_.Days(), state_.Record.date) != dayIndex) return std::nullopt;
    const RunningRecord& r = state_.Record;
    return QStringList{QString::fromStdString(ClockText(r.start)) + " .. now", Text(r.category),
                       Text(r.comment)};
}

std::string Tracking::LastCategory() const {
    if (!lastStopped_.empty()) return lastStopped_;
    const TDays& days = diary_.Days();
    for (int32_t d = days.Count() - 1; d >= 0; --d) {
        const auto* day = days.At<TTimeArray>(d);
        if (day->Count() > 0) return day->At<TRecord>(day->Count() - 1)->Name;
    }
    return std::string();
}

void Tracking::UpdateActions() {
    if (!Start) return;
    Stop->setEnabled(Running());
    Stop->setText(Running() ? "Stop " + Text(state_.Record.category) : QString("Stop"));
    const std::string last = LastCategory();
    Continue->setEnabled(!Running() && !last.empty());
    Continue->setText(last.empty() ? QString("Continue") : "Continue " + Text(last));
}

void Tracking::StartClick() {
    if (!view_.MayChange()) return;
    QDialog dialog(view_.ViewWindow());
    dialog.setObjectName("StartDialog");
    dialog.setWindowTitle("Start");
    auto* layout = new QFormLayout(&dialog);
    QComboBox* category = CategoryChoice(&dialog, diary_.Categories(), "StartCategory");
    const int last = category->findText(Text(LastCategory()));
    if (last >= 0) category->setCurrentIndex(last);
    auto* comment = new QLineEdit(&dialog);
    comment->setObjectName("StartComment");
    auto* at =
        new QLineEdit(QString::fromStdString(ClockText(LocalMomentOf(Now()).minute)), &dialog);
    at->setObjectName("StartTime");
    layout->addRow("&Category:", category);
    layout->addRow("C&omment:", comment);
    layout->addRow("&Start at:", at);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("StartOk");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("StartCancel");
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (category->currentIndex() < 0) {
            platform::ShowWarning(&dialog,
                                  "There is no category to start: add one in "
                                  "Categories... first.",
                                  kProgramTitle);
            return;
        }
        const std::optional<int32_t> minute = ReadTime(at->text().toStdString());
        if (!minute) {
            platform::ShowWarning(&dialog, "\"" + at->text() + "\" is not a time (HH:MM).",
                                  kProgramTitle);
            at->setFocus();
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    const std::time_t now = Now();
    const std::optional<std::time_t> moment =
        MomentOf(LocalMomentOf(now).date, *ReadTime(at->text().toStdString()));
    if (!moment || *moment > now) {
        platform::ShowWarning(view_.ViewWindow(), "The start " + at->text() + " is later than now.",
                              kProgramTitle);
        return;
    }
    StartAt(*moment, diary_.Categories().Get(category->currentIndex())->Name,
            platform::Encode(comment->text()));
}

void Tracking::StopClick() {
    Refresh();
    if (!Running() || !view_.MayChange()) return;
    StopAt(Now());
}

void Tracking::StartCategory(const std::string& category) {
    if (!view_.MayChange()) return;
    StartAt(Now(), category, std::string());
}

void Tracking::ContinueClick() {
    Refresh();
    const std::string last = LastCategory();
    if (Running() || last.empty() || !view_.MayChange()) return;
    StartAt(Now(), last, std::string());
}

bool Tracking::StartAt(std::time_t at, const std::string& category, const std::string& comment) {
    Refresh();
    const LocalMoment when = LocalMomentOf(at);
    if (AllDaysClosed(diary_.Days(), when.date)) {
        platform::ShowWarning(view_.ViewWindow(),
                              "Every day of " + QString::fromStdString(FormatDate(when.date)) +
                                  " is closed: nothing can be started on it.",
                              kProgramTitle);
        return false;
    }
    if (Running() && !StopAt(at)) return false;
    std::string error;
    if (!diary_.WriteRunning(StartRecord(at, category, comment), &error)) {
        platform::ShowWarning(view_.ViewWindow(), "The record could not be started: " + Text(error) + ".",
                              kProgramTitle);
        return false;
    }
    Refresh();
    return true;
}

bool Tracking::StopAt(std::time_t at) {
    const RunningRecord record = state_.Record;
    const Stopped stopped = StopRecord(record, at);
    if (!stopped.Ok) {
        platform::ShowWarning(view_.ViewWindow(), "The record cannot be stopped: " + Text(stopped.Message) + ".",
                              kProgramTitle);
        return false;
    }
    const std::vector<int32_t> into = diary_.PlaceRecords(stopped.Records);
    // The record is on disk before the running one goes, so that a crash in
    // between leaves it twice (to be seen) rather than nowhere.
    diary_.SaveNow();
    std::string error;
    if (!diary_.RemoveRunning(record, &error))
        platform::ShowWarning(view_.ViewWindow(),
                              "The record was written, but it could not be taken off as running: " +
                                  Text(error) + ".",
                              kProgramTitle);
    lastStopped_ = record.category;
    state_ = RunningState();
    minute_->stop();
    ShowPlaced(into);
    return true;
}

void Tracking::ShowPlaced(const std::vector<int32_t>& into) {
    view_.ShowPlaced(into);
    UpdateActions();
    emit Changed();
}

bool Tracking::StopAtMoment(std::time_t at) {
    Refresh();
    if (!Running() || !view_.MayChange()) return false;
    return StopAt(at);
}

bool Tracking::BookAwayAs(const AwaySpan& span, const std::string& category) {
    Refresh();
    if (!Running() || !view_.MayChange()) return false;
    const Booked booked = BookAway(state_.Record, span, category);
    if (!booked.Ok) {
        platform::ShowWarning(
            view_.ViewWindow(), "The time away cannot be booked: " + Text(booked.Message) + ".", kProgramTitle);
        return false;
    }
    const std::vector<int32_t> into = diary_.PlaceRecords(booked.Records);
    // As with a stop, the records are on disk before the running record
    // moves on, so that a crash in between shows the time twice rather than
    // losing it.
    diary_.SaveNow();
    std::string error;
    if (!diary_.WriteRunning(booked.Next, &error))
        platform::ShowWarning(view_.ViewWindow(),
                              "The time away was written, but the record could not go on from " +
                                  QString::fromStdString(ClockText(booked.Next.start)) + ": " +
                                  Text(error) + ".",
                              kProgramTitle);
    state_ = diary_.ReadRunning();
    ShowPlaced(into);
    return true;
}

} // namespace zorvan
