#pragma once
// What happens to the diary beside the main window: zorvan-cli writing it,
// a sync tool replacing it with another machine's copy, or leaving a
// conflict copy next to it. The folder and the file are watched; a change is
// looked at a moment later (a sync tool writes and renames in several
// steps), and only when the window can take it: no dialog open, and the open
// diary can follow the disk (nothing unsaved, no save on its way). With
// unsaved changes the next save merges instead.
#include <QObject>
#include <QSet>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace zorvan {

struct CopyMergeOutcome;
class DiaryView;
class OpenDiary;
class Tracking;

class OutsideChanges : public QObject {
    Q_OBJECT
  public:
    // How long after a change on disk the diary is looked at, and how often
    // it is looked at again while the window cannot take it.
    static constexpr int kSettleMs = 300;
    static constexpr int kRetryMs = 500;

    // Watches diary's file; view shows what came in; tracking reads the
    // running record again at each look.
    OutsideChanges(OpenDiary& diary, DiaryView& view, Tracking* tracking, QObject* parent);

    // Starts watching, and looks once for conflict copies left while the
    // program was not running.
    void Start();
    // Something may have changed on disk: look soon.
    void Poke();

    // Looks that compared the diary with the disk (and asked about conflict
    // copies), and looks that found the window unable to take a change (a
    // dialog open, a save on its way, a question asked): signs for those
    // who wait for the watcher.
    int Looks() const { return looks_; }
    int HeldBack() const { return heldBack_; }
    // Milliseconds until the next look, or -1 when none is due.
    int NextLookInMs() const;

  private:
    void Watch();
    void Look();
    // Asks, one at a time, whether to merge each conflict copy not yet
    // answered in this run.
    void AskAboutConflictCopies();
    // Tells the user what became of a copy they said Yes to, when it was
    // not simply merged and put away.
    void TellCopyMerge(const QString& name, const CopyMergeOutcome& outcome);

    OpenDiary& diary_;
    DiaryView& view_;
    Tracking* tracking_;
    QString file_, folder_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* timer_ = nullptr;
    // Copies the user said No to: asked again at the next start only.
    QSet<QString> declined_;
    bool asking_ = false;
    int looks_ = 0;
    int heldBack_ = 0;
};

} // namespace zorvan
