#pragma once
// The main window's Track menu: a record that runs from its start until it
// is stopped, kept beside the diary (track/running.h) so that zorvan-cli
// sees the same one. The window shows it as the last row of its day, its end
// "now" in italics, and writes it into the day when it is stopped, as an
// undoable change like any other.
#include <QObject>
#include <QStringList>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "diary/opendiary.h"
#include "edit/records.h"
#include "track/away.h"
#include "track/running.h"

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QWidget;
class QTimer;

namespace zorvan {

class DiaryView;

// A list of the category table's names for the dialogs that choose one
// (Start, Book as).
QComboBox* CategoryChoice(QWidget* dialog, const TArray& categories, const QString& objectName);

class Tracking : public QObject {
    Q_OBJECT
  public:
    // Works on diary's running record and days; view shows them.
    Tracking(OpenDiary& diary, DiaryView& view, QObject* parent);

    // Adds the "Track" menu to bar (the caller puts it between Edit and
    // Help).
    void CreateMenu(QMenuBar* bar);

    // Reads the running record again (zorvan-cli may have started or
    // stopped one) and shows what it found.
    void Refresh();
    // The running row of the day at index in the day table, when the record
    // runs there: "09:12 .. now", category, comment.
    std::optional<QStringList> RowFor(int32_t dayIndex) const;
    // The diary whose running record this is.
    OpenDiary& Document() const { return diary_; }
    bool Running() const { return state_.Status == RunningState::Status::Running; }
    // The running record, when Running.
    const RunningRecord& Record() const { return state_.Record; }
    // Starts category from now (the tray's menu).
    void StartCategory(const std::string& category);

    // The answers to the question about time away: stop the record when the
    // user left, or book the time away as a record of category and let the
    // record go on after it. False when refused (a message was shown).
    // asked: the record the question was about; nothing is done when
    // another one runs by the time the answer is written.
    bool StopAtMoment(std::time_t at, const std::optional<RunningRecord>& asked = std::nullopt);
    bool BookAwayAs(const AwaySpan& span, const std::string& category,
                    const std::optional<RunningRecord>& asked = std::nullopt);

    void StartClick();
    void StopClick();
    void ContinueClick();
    // Removes the running record without booking it, after the user saw
    // what it held; UndoCancelClick puts it back while nothing else runs.
    void CancelClick();
    void UndoCancelClick();

    // The clock; tests replace it.
    std::function<std::time_t()> Now = [] { return std::time(nullptr); };

  signals:
    // The running record was read anew, started or stopped.
    void Changed();

  public:
    QMenu* Menu = nullptr;
    QAction* Start = nullptr;
    QAction* Stop = nullptr;
    QAction* Continue = nullptr;
    QAction* Cancel = nullptr;
    QAction* UndoCancel = nullptr;

  private:
    // Starts category at `at`, stopping a running record at the same minute
    // first; false when refused (a message was shown).
    bool StartAt(std::time_t at, const std::string& category, const std::string& comment);
    // Writes the running record into its day (or days, past midnight) and
    // removes it; false when refused.
    bool StopAt(std::time_t at, const std::optional<RunningRecord>& asked = std::nullopt);
    // One change of the running record and the diary (OpenDiary::
    // ChangeRunning); shows what went wrong, and what it settled first.
    bool Change(const std::function<OpenDiary::RunningStep(const RunningState&, const Diary&)>& decide);
    void Shown(const std::string& why);
    // Shows the day table again after records went into the days at into,
    // the last one selected.
    void ShowPlaced(const std::vector<int32_t>& into);
    void UpdateActions();
    // What Continue starts (edit/records.h): the category and comment of
    // the record that ended last among today's and yesterday's.
    ContinueChoice ContinueWith() const;

    OpenDiary& diary_;
    DiaryView& view_;
    RunningState state_;
    // The record Cancel removed, for UndoCancel.
    std::optional<RunningRecord> cancelled_;
    QTimer* minute_ = nullptr;
};

} // namespace zorvan
