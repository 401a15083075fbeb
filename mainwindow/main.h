#pragma once
// The main window: the diary's days on the left, the selected day's records
// and summary on the right. It shows the open diary (diary/opendiary.h),
// which it opens when it is created and which saves itself shortly after
// every change the user commits; the window saves it once more when it is
// closed.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "data/textforms.h"
#include "data/util.h"
#include "diary/opendiary.h"
#include "mainwindow/diaryview.h"
#include "platform/messagebox.h"

class QAction;
class QGroupBox;
class QKeyEvent;
class QPushButton;
class QTimer;
class QWidget;

namespace platform {
class Anchors;
class KeyUpWatcher;
class ListView;
} // namespace platform

namespace zorvan {

class OutsideChanges;
class TfrmDay;
class Tracking;
class TrayIcon;
class AwayWatch;
class TfrmEditDay;

// The name the program goes by (task bar, message captions).
inline constexpr const char* kProgramTitle = platform::kApplicationTitle;
// The main window's title.
extern const char* const kMainWindowTitle;

class TForm1 : public QMainWindow, public DiaryView {
    Q_OBJECT
  public:
    // Loads the diary from dataPath (when the file is there) and fills the
    // day list.
    explicit TForm1(const std::string& dataPath, QWidget* parent = nullptr);
    ~TForm1() override;

    // The open diary, from creation to destruction: the tables every window
    // works on, their store and editor, and their saving.
    std::unique_ptr<OpenDiary> Document;

    // True while the latest save failed; the title says so until one succeeds.
    bool SaveFailing() const { return Document->SaveFailing(); }

    // A diary that exists but could not be read (or was read in part and
    // could not be copied aside) is open read-only: told once, and every
    // change is refused with a message. True when changes may be made.
    bool MayChange() override;

    // ---- DiaryView ----
    QWidget* ViewWindow() override { return this; }
    void ShowRunning() override;
    void ShowPlaced(const std::vector<int32_t>& days) override;
    // Takes in what another writer saved, if anything: the tables are read
    // anew from the file, the selected day (by date) stays selected, and the
    // title says the diary was updated from outside.
    void FollowDisk() override;
    // The Track menu and the running record.
    Tracking* Tracker = nullptr;
    // The running record in the desktop's tray (empty where there is none).
    TrayIcon* Tray = nullptr;
    // Asks about time away from the computer while a record runs.
    AwayWatch* Away = nullptr;
    // Watches the diary on disk.
    OutsideChanges* Outside = nullptr;

    // The dialogs are created after the main window and handed over here.
    void SetDialogs(TfrmDay* dayDialog, TfrmEditDay* recordDialog);

    // Hooks for the windows this one opens; the program entry wires them.
    std::function<void()> OnCategories;   // "Categories..."
    std::function<void()> OnReports;      // "Reports..." and Ctrl+Tab
    std::function<bool()> ReportsVisible; // Ctrl+Tab acts only while true
    // Told after an undo or a redo has put the tables back, so that the
    // other windows show them as they are now.
    std::function<void()> OnRestored;
    // Told after the tables were read anew from what another writer saved
    // (or merged with a conflict copy).
    std::function<void()> OnReloaded;

    TTimeArray* CurrentDay = nullptr;
    int32_t CurrentDayIndex = -1;
    // Clear until the diary is loaded and while two day rows are exchanged;
    // DayListChange does nothing meanwhile.
    bool Ready = false;

    // Controls.
    platform::ListView* DayList = nullptr;
    QPushButton* NewDay = nullptr;
    QPushButton* DelDay = nullptr;
    QPushButton* EditDay = nullptr;
    QPushButton* DayUp = nullptr;
    QPushButton* DayDown = nullptr;
    QPushButton* Categories = nullptr;
    QPushButton* Calculate = nullptr;
    QPushButton* Reports = nullptr;
    QGroupBox* Selected = nullptr;
    platform::ListView* List = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Delete = nullptr;
    QPushButton* Edit = nullptr;
    QPushButton* Up = nullptr;
    QPushButton* Down = nullptr;
    // The Edit menu's entries.
    QAction* Undo = nullptr;
    QAction* Redo = nullptr;
    QAction* SortDays = nullptr;

    // The day list.
    void FillDayList();
    void NewDayClick();
    void DelDayClick();
    void EditDayClick();
    void DayUpClick();
    void DayDownClick();
    void DayListDblClick();
    void DayListKeyUp(QKeyEvent* event);

    // The record side.
    void DayListChange();
    void ListChange();
    void AddClick();
    void DeleteClick();
    void EditClick();
    void UpClick();
    void DownClick();
    void CalculateClick();
    void ListDblClick();
    void ListKeyUp(QKeyEvent* event);

    // Edit menu (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), also reached from the
    // reports window.
    void UndoClick();
    void RedoClick();
    // "Sort Days by Date": the day list in date order, one step to undo.
    void SortDaysClick();

    void CategoriesClick();
    void ReportsClick();
    void AboutClick();
    void HelpClick();

    void FormKeyUp(QKeyEvent* event);
    // Saves the diary; false when the user chose to keep working after a
    // failed save.
    bool FormClose();

  signals:
    // The window was closed and the diary saved (or given up): the program ends.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateControls();
    // How the controls follow the window as it grows, from where they were
    // placed; and placing them so.
    void AnchorControls(QWidget* client);
    void LayOut();
    void CreateMenu();
    void CreateDaySide(QWidget* client);
    void CreateRecordSide(QWidget* client);
    void ConnectControls();
    void FormCreate();
    void LoadDiary();
    void SetDayRow(int row);
    QStringList RecordTexts(const TRecord& record) const;
    bool CurrentDayOpen() const;
    void MoveDay(int delta);
    void MoveRecord(int delta);
    // Hands the window's part to the open diary: its timer, its thread,
    // what it shows.
    void ConnectDocument();
    // The Edit menu's texts and states follow the history.
    void EditMenuChange();
    // Shows the day and record an undone or redone change was about.
    void ShowChange(const ChangePlace& place);
    // After the days were put in another order: the list shows them so, and
    // the day that was selected stays selected at its new place.
    void ShowDayOrder();
    // Add with no categories yet: says that they come first and offers to
    // open Categories...
    void OfferCategoriesFirst();
    void UpdateTitle();
    // After the tables were replaced from outside: the lists show them, the
    // history is forgotten, and conflicts are named.
    void ShowOutsideChange(const MergeReport& report);
    // Names the items both sides changed, each its own way, in a message.
    void TellConflicts(const MergeReport& report);

    TfrmDay* dayDialog_ = nullptr;
    TfrmEditDay* recordDialog_ = nullptr;
    platform::KeyUpWatcher* keys_ = nullptr;
    std::unique_ptr<platform::Anchors> anchors_;
    // The record list's width at the last layout: its comment column takes
    // what the list grows by.
    int listWidth_ = 0;
    DayNames dayNames_;
    // Runs the open diary's save once its delay has passed.
    QTimer* saveTimer_ = nullptr;
    // When the diary was last updated from outside, for the title.
    QString updatedAt_;
};

} // namespace zorvan
