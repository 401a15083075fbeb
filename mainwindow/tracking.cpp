/*
 * Keeps one running record, a category and comment with a start time, and turns the user's start,
 * stop, continue, cancel and undo into changes of it through the open diary. A command checks that
 * the view may change, then hands Change a function that decides on the state ChangeRunning passes
 * in, since zorvan-cli may have changed the record meanwhile. What comes back goes into state_,
 * which the menu, the row in the day's list and the minute timer all read. Refresh updates state_
 * from the diary without changing the record.
 */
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

// Items are added in table order, so an item's index is also the category's index in the table;
// StartClick relies on this to get the name back. The dialog is the box's parent and deletes it.
QComboBox* CategoryChoice(QWidget* dialog, const TArray& categories, const QString& objectName) {
    auto* box = new QComboBox(dialog);
    box->setObjectName(objectName);
    for (int32_t i = 0; i < categories.Count(); ++i)
        box->addItem(platform::Decode(categories.Get(i)->Name));
    return box;
}

// The minute timer is set up but not started here: Refresh and Change start it when a record runs
// and stop it when none does.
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

// Until this has run the action pointers are not set, and UpdateActions returns at once; Refresh
// and Change can therefore be used without a menu. The call at the end gives the new actions the
// state known so far.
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
    Menu->addSeparator();
    Cancel = Menu->addAction("Cancel");
    Cancel->setObjectName("TrackCancel");
    connect(Cancel, &QAction::triggered, this, &Tracking::CancelClick);
    UndoCancel = Menu->addAction("Undo Cancel");
    UndoCancel->setObjectName("TrackUndoCancel");
    connect(UndoCancel, &QAction::triggered, this, &Tracking::UndoCancelClick);
    UpdateActions();
}

// Reads the running record again and brings the timer, menu and view into line. Changed is emitted
// even when nothing differs, while the view is redrawn only on a difference, so that repeated
// looks at the disk do not cost the user their selection.
void Tracking::Refresh() {
    // The comparison must come before state_ is overwritten. Records are compared only while one
    // runs; in the other states an equal status is enough.
    const RunningState now = diary_.ReadRunning();
    const bool same = now.Status == state_.Status &&
                      (now.Status != RunningState::Status::Running || now.Record == state_.Record);
    state_ = now;
    if (Running()) {
        // Starting an active QTimer begins its interval anew. Without this test, refreshes less
        // than a minute apart would keep pushing the tick back.
        if (!minute_->isActive()) minute_->start();
    } else {
        minute_->stop();
    }
    UpdateActions();
    if (!same) view_.ShowRunning();
    emit Changed();
}

// The extra row for the running record, as start, category and comment. It goes to the one day
// that OpenDayOf picks for the record's date; other days, and a diary with nothing running, get
// nullopt.
std::optional<QStringList> Tracking::RowFor(int32_t dayIndex) const {
    if (!Running()) return std::nullopt;
    if (OpenDayOf(diary_.Days(), state_.Record.date) != dayIndex) return std::nullopt;
    const RunningRecord& r = state_.Record;
    return QStringList{QString::fromStdString(ClockText(r.start)) + " .. now",
                       platform::Decode(r.category), platform::Decode(r.comment)};
}

// Worked out afresh at each call from the tables and today's local date, so the offer moves on
// after midnight without anything being reset.
ContinueChoice Tracking::ContinueWith() const {
    return ChooseContinue(diary_.Tables(), LocalMomentOf(Now()).date);
}

void Tracking::UpdateActions() {
    if (!Start) return;
    Stop->setEnabled(Running());
    Stop->setText(Running() ? "Stop " + platform::Decode(state_.Record.category) : QString("Stop"));
    const ContinueChoice last = ContinueWith();
    Continue->setEnabled(!Running() && last.Ok);
    Continue->setText(last.Ok ? "Continue " + platform::Decode(last.category)
                              : QString("Continue"));
    // A file that is no running record can be cancelled too: it is the
    // way out of it.
    Cancel->setEnabled(state_.Status != RunningState::Status::None);
    UndoCancel->setEnabled(cancelled_.has_value() && !Running());
}

// Checks are split in two: the dialog stays open until there is a category and a readable time,
// and whether that time has already come is tested after it closes.
void Tracking::StartClick() {
    if (!view_.MayChange()) return;
    QDialog dialog(view_.ViewWindow());
    dialog.setObjectName("StartDialog");
    dialog.setWindowTitle("Start");
    auto* layout = new QFormLayout(&dialog);
    QComboBox* category = CategoryChoice(&dialog, diary_.Categories(), "StartCategory");
    // findText gives -1 when the category to continue is not in the box; the box then keeps its
    // own first choice.
    const int last = category->findText(platform::Decode(ContinueWith().category));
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
    // Ok is not tied to accept directly: only this handler closes the dialog as accepted, and a
    // failed check returns with the user's entries still in place.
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
    // Now is read once, after the dialog, so that the date used for the start and the limit it is
    // held against belong to the same moment, however long the dialog was open.
    const std::time_t now = Now();
    // ReadTime is dereferenced without a test because the handler above accepted this same text.
    // The time is taken as today's: at 00:10 an entry of 23:50 means this evening, so it is
    // refused as later than now and does not become yesterday's.
    const std::optional<std::time_t> moment =
        MomentOf(LocalMomentOf(now).date, *ReadTime(at->text().toStdString()));
    if (!moment || *moment > now) {
        platform::ShowWarning(view_.ViewWindow(), "The start " + at->text() + " is later than now.",
                              kProgramTitle);
        return;
    }
    // The box index still fits the table, since OutsideChanges does not let the view follow the
    // disk while a modal dialog is open.
    StartAt(*moment, diary_.Categories().Get(category->currentIndex())->Name,
            platform::Encode(comment->text()));
}

// Refresh comes first, so that a record started or stopped by another program counts before
// Running is asked.
void Tracking::StopClick() {
    Refresh();
    if (!Running() || !view_.MayChange()) return;
    StopAt(Now());
}

// Starts at this moment with an empty comment and no dialog. A record that already runs is not an
// obstacle: StartAt ends and books it in the same change.
void Tracking::StartCategory(const std::string& category) {
    if (!view_.MayChange()) return;
    StartAt(Now(), category, std::string());
}

// Does nothing while a record runs, whereas StartAt alone would end that record and begin the new
// one.
void Tracking::ContinueClick() {
    Refresh();
    // The rule of zorvan-cli continue: the category and comment of the
    // record that ended last among today's and yesterday's.
    const ContinueChoice last = ContinueWith();
    if (Running() || !last.Ok || !view_.MayChange()) return;
    StartAt(Now(), last.category, last.comment);
}

namespace {

// Why the running record cannot be booked, with the ways out; empty when
// it can.
std::string CannotBook(const RunningRecord& record, const TArray& categories,
                       const Stopped& stopped) {
    // The category is tested before the stop result, so when both are wrong the user hears about
    // the category. BookAwayAs depends on this order.
    if (!HasCategory(categories, record.category))
        return "The running record's category \"" + EscapedText(record.category) +
               "\" is not in the category table: Track, Cancel removes it without booking it "
               "(or add the category first).";
    if (!stopped.Ok)
        return "The record cannot be stopped: " + stopped.Message +
               ". When its start is wrong, Track, Cancel removes it without booking it.";
    return std::string();
}

} // namespace

// An empty text shows nothing, so a step refused without a message passes silently.
void Tracking::Shown(const std::string& why) {
    if (!why.empty())
        platform::ShowWarning(view_.ViewWindow(), platform::Decode(why), kProgramTitle);
}

// The one way by which commands alter the running record. The decide function sees the state and
// tables that ChangeRunning gives it and answers with a step: whether to go, which records to book
// and what runs next. Returns whether the change went through.
bool Tracking::Change(
    const std::function<OpenDiary::RunningStep(const RunningState&, const Diary&)>& decide) {
    const OpenDiary::RunningOutcome outcome = diary_.ChangeRunning(decide);
    // The state is taken over even when the change was refused, so the window then shows what
    // ChangeRunning found and not what it showed before.
    state_ = outcome.Running;
    if (!outcome.Settled.empty())
        platform::ShowWarning(view_.ViewWindow(),
                              platform::Decode("Before this: " + outcome.Settled + "."),
                              kProgramTitle);
    if (!outcome.Ok) Shown(outcome.Message);
    if (Running()) {
        if (!minute_->isActive()) minute_->start();
    } else {
        minute_->stop();
    }
    view_.ShowRunning();
    // With records placed in the diary, ShowPlaced does the menu update and the signal as well as
    // showing them, so both branches emit Changed once.
    if (outcome.Into.empty()) {
        UpdateActions();
        emit Changed();
    } else {
        ShowPlaced(outcome.Into);
    }
    return outcome.Ok;
}

// Starts a record, first ending the one that runs. With A running since 09:00 and B started at
// 10:30, A is booked up to 10:30 and B runs from there. If A cannot be booked, B is not started
// either, so no time of A is lost.
bool Tracking::StartAt(std::time_t at, const std::string& category, const std::string& comment) {
    const LocalMoment when = LocalMomentOf(at);
    const RunningRecord started = StartRecord(at, category, comment);
    const bool ok = Change([&](const RunningState& now, const Diary& tables) {
        OpenDiary::RunningStep step;
        if (AllDaysClosed(tables.days, when.date)) {
            step.Message = "Every day of " + FormatDate(when.date) +
                           " is closed: nothing can be started on it.";
            return step;
        }
        // An unreadable file is not overwritten by a start; the user has to remove it knowingly
        // with Cancel.
        if (now.Status == RunningState::Status::Unreadable) {
            step.Message = "The running record cannot be read: " + EscapedText(now.Message) +
                           ". Track, Cancel removes it.";
            return step;
        }
        // The record that runs ends where the new one begins, in the same
        // change.
        if (now.Status == RunningState::Status::Running) {
            const Stopped stopped = StopRecord(now.Record, at);
            step.Message = CannotBook(now.Record, tables.categories, stopped);
            if (!step.Message.empty()) return step;
            step.Book = stopped.Records;
        }
        step.Go = true;
        step.Next = started;
        return step;
    });
    // Once a new record has started, the cancelled one is forgotten. Otherwise Undo Cancel would
    // be offered again as soon as the new record stops.
    if (ok) cancelled_.reset();
    // Change has updated the menu already, but before cancelled_ was reset; Undo Cancel depends on
    // it, so the actions are set again.
    UpdateActions();
    return ok;
}

// When asked is given, the stop applies to that record alone: if a different one runs by now,
// nothing is booked and the user is told.
bool Tracking::StopAt(std::time_t at, const std::optional<RunningRecord>& asked) {
    const bool ok = Change([&](const RunningState& now, const Diary& tables) {
        OpenDiary::RunningStep step;
        // Another program stopped it meanwhile: there is nothing to stop.
        if (now.Status != RunningState::Status::Running) return step;
        if (asked && !(now.Record == *asked)) {
            step.Message = "The record was stopped or changed by another program meanwhile; "
                           "nothing was done.";
            return step;
        }
        const Stopped stopped = StopRecord(now.Record, at);
        step.Message = CannotBook(now.Record, tables.categories, stopped);
        if (!step.Message.empty()) return step;
        // Next is left unset, so nothing runs after the stop.
        step.Go = true;
        step.Book = stopped.Records;
        return step;
    });
    UpdateActions();
    return ok;
}

void Tracking::CancelClick() {
    Refresh();
    // An unreadable file passes this test on purpose, since Cancel is the way to get rid of it.
    if (state_.Status == RunningState::Status::None || !view_.MayChange()) return;
    // The user sees what goes before it goes; the texts escaped, since the
    // file may have come from another machine.
    std::string held;
    if (Running()) {
        const RunningRecord& r = state_.Record;
        held = EscapedText(r.category) + " since " + IsoDate(r.date) + " " + ClockText(r.start);
        if (!r.comment.empty()) held += " - " + EscapedText(r.comment);
    } else {
        held = "a file that is no running record (" + EscapedText(state_.Message) + ")";
    }
    platform::Message m;
    m.parent = view_.ViewWindow();
    m.text = platform::Decode("Remove the running record without booking it?\n\n" + held);
    m.caption = kProgramTitle;
    m.icon = platform::Icon::Question;
    m.buttons = platform::Buttons::YesNo;
    // No is the default because the time of a removed record is not booked anywhere.
    m.defaultAnswer = platform::Answer::No;
    if (platform::ShowMessage(m) != platform::Answer::Yes) return;
    const RunningState asked = state_;
    std::optional<RunningRecord> removed;
    const bool ok = Change([&](const RunningState& now, const Diary&) {
        OpenDiary::RunningStep step;
        const bool same =
            now.Status == asked.Status &&
            (now.Status != RunningState::Status::Running || now.Record == asked.Record);
        if (!same) {
            step.Message = "The record was stopped or changed by another program meanwhile; "
                           "nothing was cancelled.";
            return step;
        }
        // Only a real record is kept for Undo Cancel. After an unreadable file is removed, removed
        // stays empty and cancelled_ is emptied with it.
        if (now.Status == RunningState::Status::Running) removed = now.Record;
        step.Go = true;
        return step;
    });
    if (ok) cancelled_ = removed;
    UpdateActions();
}

// Puts the record back with its old start: started at 09:00, cancelled at 10:00 and restored at
// 10:20, it runs since 09:00 as if never cancelled. It is held in memory only, so it can be
// restored only while this object lives.
void Tracking::UndoCancelClick() {
    if (!cancelled_ || !view_.MayChange()) return;
    const RunningRecord record = *cancelled_;
    const bool ok = Change([&](const RunningState& now, const Diary&) {
        OpenDiary::RunningStep step;
        // The record returns only where there is none at all; neither a running record nor an
        // unreadable file is replaced.
        if (now.Status != RunningState::Status::None) {
            step.Message = "Another record runs now: the cancelled one cannot be put back.";
            return step;
        }
        step.Go = true;
        step.Next = record;
        return step;
    });
    if (ok) cancelled_.reset();
    UpdateActions();
}

void Tracking::ShowPlaced(const std::vector<int32_t>& into) {
    view_.ShowPlaced(into);
    UpdateActions();
    emit Changed();
}

// Stops at a moment the caller chooses instead of now. Returns false without a message when
// nothing runs or the diary may not be changed.
bool Tracking::StopAtMoment(std::time_t at, const std::optional<RunningRecord>& asked) {
    Refresh();
    if (!Running() || !view_.MayChange()) return false;
    return StopAt(at, asked);
}

// Books a span of absence under another category while the running record goes on: BookAway yields
// both the records to book and the one that runs next, and they are applied in one change.
bool Tracking::BookAwayAs(const AwaySpan& span, const std::string& category,
                          const std::optional<RunningRecord>& asked) {
    Refresh();
    if (!Running() || !view_.MayChange()) return false;
    return Change([&](const RunningState& now, const Diary& tables) {
        OpenDiary::RunningStep step;
        if (now.Status != RunningState::Status::Running || (asked && !(now.Record == *asked))) {
            step.Message = "The record was stopped or changed by another program meanwhile; "
                           "nothing was done.";
            return step;
        }
        const Booked booked = BookAway(now.Record, span, category);
        if (!booked.Ok) {
            step.Message = "The time away cannot be booked: " + booked.Message + ".";
            return step;
        }
        // Part of the running record's own time may be booked here, so its category must exist.
        // CannotBook answers from its category test in this case; the StopRecord result only fills
        // the parameter.
        if (!HasCategory(tables.categories, now.Record.category)) {
            step.Message =
                CannotBook(now.Record, tables.categories, StopRecord(now.Record, span.from));
            return step;
        }
        step.Go = true;
        step.Book = booked.Records;
        step.Next = booked.Next;
        return step;
    });
}

} // namespace zorvan
