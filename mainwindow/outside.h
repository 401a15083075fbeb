#pragma once
// What happens to the diary beside the main window: zorvan-cli writing it,
// a sync tool replacing it with another machine's copy, or leaving a
// conflict copy next to it. The folder and the file are watched; a change is
// looked at a moment later (a sync tool writes and renames in several
// steps), and only when the window can take it: no dialog open, nothing
// unsaved. With unsaved changes the window's next save merges instead.
#include <QObject>
#include <QSet>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace zorvan {

class TForm1;

class OutsideChanges : public QObject {
    Q_OBJECT
  public:
    // How long after a change on disk the diary is looked at, and how often
    // it is looked at again while the window cannot take it.
    static constexpr int kSettleMs = 300;
    static constexpr int kRetryMs = 500;

    explicit OutsideChanges(TForm1* form);

    // Starts watching, and looks once for conflict copies left while the
    // program was not running.
    void Start();
    // Something may have changed on disk: look soon.
    void Poke();

  private:
    void Watch();
    void Look();
    // Asks, one at a time, whether to merge each conflict copy not yet
    // answered in this run.
    void AskAboutConflictCopies();

    TForm1* form_;
    QString file_, folder_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* timer_ = nullptr;
    // Copies the user said No to: asked again at the next start only.
    QSet<QString> declined_;
    bool asking_ = false;
};

} // namespace zorvan
