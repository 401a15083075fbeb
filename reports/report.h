#pragma once
// The reports window: the week list, the first weekday and the Time or
// Percentage view on the left; the report table of the selected weeks and the
// chart of the selected table rows on the right. Every change posts a table
// or chart request to the window itself, so that a burst of notifications
// from one change is worked off once, after the change has finished.
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "calculation/report.h"
#include "data/util.h"
#include "platform/settings.h"

#include <QAbstractTableModel>
#include <QFont>

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace platform {
class Anchors;
class ListView;
class TableView;
} // namespace platform

namespace zorvan {

class TfrmComb;
class TfrmGoals;

// The report table as the table list shows it: the captions and cells of the
// core's table, read as they are painted, and the row marker's row in bold
// on the light 3-D colour. Changes of shape reach the list as rows and
// columns added or removed at the end, so that the widths of the columns
// that stay are kept.
class ReportTableModel : public QAbstractTableModel {
  public:
    ReportTableModel(const ReportModel& table, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Follows the table after it changed: its shape, then every text.
    void Refresh();

    QFont MarkerFont;

  private:
    const ReportModel& table_;
    int rows_ = 0;
    int columns_ = 0;
};

class TfrmReport : public QWidget {
    Q_OBJECT
  public:
    // The requests the window posts to itself.
    static constexpr int kTableRequest = 0x400;
    static constexpr int kChartRequest = 0x401;
    // How many week and table rows keep their selection between computations.
    static constexpr int kSavedRows = 256;

    explicit TfrmReport(TfrmComb* compoundDialog, QWidget* parent = nullptr);
    ~TfrmReport() override;

    // Set by the main window each time it opens this window; owned there.
    TDays* DayTable = nullptr;
    TArray* CompoundTable = nullptr;
    QWidget* MainForm = nullptr;
    // The diary's path, whose goals file the Goal column and the Goals
    // dialog read, and the category table the dialog offers; set by the main
    // window. Without a path there are no goals.
    std::string DataPath;
    TArray* CategoryTable = nullptr;
    // The Goals dialog (Ctrl+G, or Goals... in the week list's menu).
    TfrmGoals* GoalsDialog = nullptr;
    // Undo and redo of the diary (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), done by
    // the main window, which owns the diary's history.
    std::function<void()> OnUndo;
    std::function<void()> OnRedo;

    // The period the list shows (weeks, months or years). A new period
    // rebuilds the list without a selection, and so the table.
    void SetPeriod(ReportPeriod period);
    ReportPeriod Period() const { return period_; }
    // Whether the table has an Average column after Sum.
    void SetAverages(bool on);
    bool Averages() const { return averages_; }
    // Whether the table has a Goal column after the others (Ctrl+Shift+G).
    void SetGoalsShown(bool on);
    bool GoalsShown() const { return goalsShown_; }
    // Opens the Goals dialog; the table follows what it saved.
    void EditGoals();

    // The remembered options, taken at once, and place, taken when the window
    // first opens; before it first opens.
    void ApplySettings(const platform::WindowSettings& settings);
    // The options now, and the window's place once it has been open.
    void StoreSettings(platform::WindowSettings& settings) const;
    // Told when the user changed an option (the period, Averages, the first
    // weekday or the mode) and when the window was closed, so that they are
    // kept.
    std::function<void()> OnSettingsChanged;

    // Sets the three references, restores the window when it is minimised,
    // shows it (rebuilding its lists when it was hidden) and brings it to the
    // front.
    void OpenFrom(QWidget* mainForm, TDays* days, TArray* compounds);

    // The table as data; the table list shows exactly its VisibleTable.
    ReportModel Model;
    TReport& ReportCategories = Model.ReportCategories;
    TReport& RowTotals = Model.RowTotals;
    int32_t& CategoryRowCount = Model.CategoryRowCount;

    // Cleared while the lists are rebuilt or the table is computed; requests
    // handled meanwhile are ignored.
    bool Ready = false;
    // Selection summary (first selected row or -1, number of selected rows)
    // of the week list at the last table computation and of the table list at
    // the last chart drawing.
    int32_t LastWeekIndex = 0;
    int32_t LastWeekCount = 0;
    int32_t LastRowIndex = 0;
    int32_t LastRowCount = 0;
    // Selected state by row position, kept while the window is hidden.
    std::array<bool, kSavedRows> WeekSelection{};
    std::array<bool, kSavedRows> RowSelection{};

    // The picture the chart request drew last.
    QImage ChartImage() const { return chartImage_; }

    // Handlers.
    void FormShow();
    // After the tables were read anew (another writer changed the diary):
    // as FormShow, but the weeks that were selected stay selected by their
    // start, wherever the new week list puts them.
    void TablesReloaded();
    void DayOfWeekChange();
    void DayListChange();
    void TimeClick();
    void ReportChange();
    void combClick();
    void ReportDblClick();
    void btnCloseClick();
    void DayListKeyUp(QKeyEvent* event, QWidget* target);
    void RestoreRowSelection();
    // The table request: the Ready and change checks, then the computation.
    void ComputeTable();
    // The chart request: the same checks on the table list, then the drawing.
    void DrawChart();
    // Rebuilds the table rows from ReportCategories and the compounds.
    void BuildRows();

    // Beyond the table: the selected rows (or all) to the clipboard as
    // tab-separated text, the table as a CSV file, the chart as a PNG file.
    QString SelectedRowsText() const;
    void CopyTable();
    void ExportCsv();
    void SavePicture();

  signals:
    // A table request or a chart request got past its checks: the table is
    // computed or the chart drawn now. Requests made in one go are done once.
    void TableComputed();
    void ChartDrawn();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The steps of building the window.
    void CreateWeekControls();
    void CreateModeButtons();
    void CreateCommandButtons();
    void CreateTableAndChart();
    void SetTabOrder();
    void ConnectHandlers();
    // How the controls follow the window as it grows, from where they were
    // placed; and placing them so.
    void AnchorControls();
    void LayOut();
    // The first opening: the remembered place when a screen shows it, else
    // beside the main window when the screen has room, else the screen's
    // middle.
    void PlaceFirstTime();

    void ShowTable();
    // Widens the name column where a row caption would be cut off.
    void FitNameColumn();
    std::vector<double> SelectedWeekStarts() const;
    bool IsKeyUpControl(QWidget* target) const;
    void ShowTableMenu(const QPoint& pos);
    void ShowChartMenu(const QPoint& pos);

    // The period menu of the week list (reports/periods.cpp): Weeks, Months,
    // Years and Averages, as actions of the window for their shortcuts too.
    void CreatePeriodMenu();
    void ShowPeriodMenu(const QPoint& globalPos);
    // The menu at the list's current row, for the keys that open it.
    void ShowPeriodMenuFromKeyboard();
    // Whether the key or context-menu event on the week list is the period
    // menu's: the Menu key and Shift+F10 open it.
    bool PeriodMenuEvent(QEvent* event);
    void ApplyPeriod(ReportPeriod period);
    void ApplyAverages(bool on);
    void NotifyOptionsChanged();
    // The Goals check and the Goals... item of that menu
    // (reports/reportgoals.cpp), and the Goal column they add.
    void CreateGoalActions();
    void AddGoalsToTable();

    TfrmComb* compoundDialog_;
    platform::ListView* DayList_;
    QLabel* Label1_;
    QComboBox* DayOfWeek_;
    QPushButton* Time_;
    QPushButton* Percentage_;
    QButtonGroup* modeGroup_;
    QPushButton* comb_;
    QPushButton* btnClose_;
    QGroupBox* Selected_;
    platform::TableView* Report_;
    ReportTableModel* tableModel_;
    QLabel* Image1_;
    QLabel* Label2_;
    QImage chartImage_;
    ReportPeriod period_ = ReportPeriod::Week;
    bool averages_ = false;
    QMenu* periodMenu_ = nullptr;
    QActionGroup* periodGroup_ = nullptr;
    QAction* byWeek_ = nullptr;
    QAction* byMonth_ = nullptr;
    QAction* byYear_ = nullptr;
    QAction* averagesAction_ = nullptr;
    QAction* goalsAction_ = nullptr;
    QAction* editGoalsAction_ = nullptr;
    bool goalsShown_ = false;
    std::unique_ptr<platform::Anchors> anchors_;
    platform::WindowPlace rememberedPlace_;
    bool placed_ = false;
    // The chart's place changed size since it was drawn.
    bool chartResized_ = false;
    // Keys whose press this window saw: a release without its press (such as
    // the Escape that closed a dialog over this window) does nothing.
    QSet<int> pressedKeys_;
};

} // namespace zorvan
