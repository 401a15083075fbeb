/*
 * Turns the periods picked in a list into a report table and a line chart, and lets the user copy
 * or save both. A change in a control runs a small handler that posts a request; event() hands it
 * to ComputeTable or DrawChart, and a finished table posts the chart request in turn. The core
 * fills Model, and ReportTableModel shows it to the table view after Refresh has announced the new
 * shape. Ready holds requests off while lists are rebuilt, and the Last... fields let a request
 * with an unchanged selection return early; setting an index field to -1 asks for the work again.
 * WeekSelection and RowSelection carry selections by position across rebuilds.
 */
#include "reports/report.h"

#include <set>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "calculation/chart.h"
#include "calculation/periods.h"
#include "calculation/tableforms.h"
#include "categories/combine.h"
#include "data/help.h"
#include "data/locale.h"
#include "painting/chart.h"
#include "platform/accessible.h"
#include "platform/anchors.h"
#include "platform/deferred.h"
#include "platform/keys.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace zorvan {

namespace {

// The client size follows from the group box: 148 + 621 leaves a margin of 4 at the right of 773,
// and 4 + 565 leaves 4 below in 573.
constexpr int kReportClientWidth = 773;
constexpr int kReportClientHeight = 573;
constexpr int kNewColumnWidth = 65;
// Used twice: as the width of the week list's column and as the space WindowFont fits a week
// caption into. Changing it can therefore change the window's font.
constexpr int kWeekColumnWidth = 112;
// A name column never grows wider than this to fit a long name.
constexpr int kMaxNameColumnWidth = 200;

// Room a table cell needs beside its text.
int CellPadding(const QWidget* list) {
    // The style's text margin plus one pixel on both sides, and two more pixels. With a margin of
    // 2 that is 2 * (2 + 1) + 2 = 8.
    return 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
}

// The layout is drawn for an 8-point face, so the window takes the
// platform's font at that size (or smaller, if the platform's is smaller).
// Where the face is too wide for a week caption to fit its column, it is
// narrowed step by step, so that no text of the fixed layout is cut off.
QFont WindowFont() {
    QFont font = QApplication::font();
    // A font whose size was given in pixels reports a point size of -1, so it skips the first test
    // and is limited by its pixel size instead.
    if (font.pointSizeF() > 8.0)
        font.setPointSizeF(8.0);
    else if (font.pointSizeF() <= 0 && font.pixelSize() > 11)
        font.setPixelSize(11);
    // The same margin per side as in CellPadding: with a style margin of 2, a caption may take 112
    // - 6 = 106 pixels.
    const int room = kWeekColumnWidth -
                     2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // Tries the widest face first and stops at the first that fits. If none does, the font leaves
    // the loop condensed, the last one tried.
    for (int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(QStringLiteral("00.00.00 .. 00.00.00")) <= room)
            break;
    }
    return font;
}

// Opening with Truncate empties an existing file before anything is written, so a failure later on
// leaves it empty or cut short. A short write counts as a failure, and flush brings out errors
// that buffering would otherwise hide until the file is closed.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// ---- ReportTableModel ----

ReportTableModel::ReportTableModel(const ReportModel& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

// Gives the shape last announced to the view, not the current size of table_. The two differ from
// the moment the core changes its table until Refresh runs. A valid parent is a cell, and cells of
// a flat table have no children.
int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// The row is checked against the live table, which may already be shorter than rows_ when the view
// asks before Refresh. An invalid index has row -1, which turns into a huge unsigned number and is
// refused as well.
QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    const auto row = static_cast<size_t>(index.row());
    const auto column = static_cast<size_t>(index.column());
    if (!index.isValid() || row >= table_.Rows.size()) return QVariant();
    const ReportRow& shown = table_.Rows[row];
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0) return platform::Decode(shown.Caption);
        // Column 0 is the caption, so the cells are shifted by one: column 3 shows Cells[2]. A row
        // with fewer cells than the table has columns shows empty text there.
        if (column - 1 < shown.Cells.size()) return platform::Decode(shown.Cells[column - 1]);
        return QString();
    case Qt::FontRole:
        // An empty QVariant leaves the view's own font in place, so just the marker row differs.
        return shown.RowMarker ? QVariant(MarkerFont) : QVariant();
    case Qt::BackgroundRole:
        return shown.RowMarker ? QVariant(QBrush(platform::Light3DColor())) : QVariant();
    default:
        return QVariant();
    }
}

// Columns also holds the heading of the name column, so sections index it directly, without the
// shift that data() needs for Cells.
QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        static_cast<size_t>(section) >= table_.Columns.size())
        return QVariant();
    return platform::Decode(table_.Columns[static_cast<size_t>(section)]);
}

// Call it after each change to the core's table. Removals come before insertions, and each count
// changes between its begin and end call, as Qt's model contract demands. Going from 5 rows and 4
// columns to 7 rows and 3 columns removes column 3, then inserts rows 5 to 6.
void ReportTableModel::Refresh() {
    const auto rows = static_cast<int>(table_.Rows.size());
    const auto columns = static_cast<int>(table_.Columns.size());
    if (columns < columns_) {
        beginRemoveColumns(QModelIndex(), columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
    if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (columns > columns_) {
        beginInsertColumns(QModelIndex(), columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    }
    // The shape signals say nothing about cells that stayed but got new text, so the whole
    // remaining area is announced as changed. Without a row or a column there is no valid corner
    // index to name, hence the test.
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

// ---- TfrmReport ----

TfrmReport::TfrmReport(TfrmComb* compoundDialog, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      compoundDialog_(compoundDialog) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Reports"));
    platform::AnnounceAsWindow(this, platform::WindowRole::Frame);
    // Set before any control exists: the label's adjustSize, the combo box's sizeHint and the bold
    // marker font all start from this font.
    setFont(WindowFont());
    // The window opens at the size its controls were placed for, and never
    // gets smaller than that.
    resize(kReportClientWidth, kReportClientHeight);
    setMinimumSize(kReportClientWidth, kReportClientHeight);
    // Closing only hides this window; it must not keep the program running
    // once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The order matters. Tab order, handlers and anchors need the controls to exist, and
    // connecting after creation keeps the initial weekday and mode from running handlers.
    CreateWeekControls();
    CreateModeButtons();
    CreateCommandButtons();
    CreateTableAndChart();
    SetTabOrder();
    ConnectHandlers();
    CreatePeriodMenu();
    AnchorControls();
}

void TfrmReport::AnchorControls() {
    anchors_ = std::make_unique<platform::Anchors>(this);
    // The week list takes the extra height; what is below it stays below it.
    anchors_->Add(DayList_, platform::kGrowsDown);
    for (QWidget* below :
         std::initializer_list<QWidget*>{Label1_, DayOfWeek_, Time_, Percentage_, comb_, btnClose_})
        anchors_->Add(below, platform::kMovesDown);
    // The table and the chart share the extra height; both take the width.
    anchors_->Add(Selected_, platform::kGrowsBothWays);
    // The edges are shares of the extra size. When the window grows 100 pixels in height, the
    // table's bottom edge moves 50, the chart's top edge 50 and its bottom edge 100, so each gains
    // 50 and the gap between them stays.
    anchors_->Add(Report_, platform::Edges{0, 0, 1, 0.5});
    anchors_->Add(Image1_, platform::Edges{0, 0.5, 1, 1});
}

// Qt holds back the resize event of a hidden window until it is shown, so the size set in the
// constructor arrives here after anchors_ has been created.
void TfrmReport::LayOut() {
    anchors_->Apply();
    // A chart of another size than the picture is drawn again, once the
    // resizing is over.
    if (!chartImage_.isNull() && chartImage_.size() != Image1_->size()) {
        // Without this flag DrawChart would find the same rows selected and return without
        // drawing.
        chartResized_ = true;
        platform::PostRequest(this, kChartRequest);
    }
}

void TfrmReport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TfrmReport::ApplySettings(const platform::WindowSettings& settings) {
    // Nothing is computed here: the window computes everything when it opens.
    const QSignalBlocker days(DayOfWeek_);
    // The group's buttonToggled signal is what leads to TimeClick, so the group is blocked as well
    // as its buttons. All blockers end with this method.
    const QSignalBlocker group(modeGroup_);
    const QSignalBlocker time(Time_);
    const QSignalBlocker percentage(Percentage_);
    // A stored weekday outside the list is ignored and the current one stays.
    if (settings.FirstDay >= 0 && settings.FirstDay < DayOfWeek_->count())
        DayOfWeek_->setCurrentIndex(settings.FirstDay);
    (settings.Percentage ? Percentage_ : Time_)->setChecked(true);
    // 1 is month and 2 is year; any other number falls back to week. StoreSettings writes the same
    // numbers, so change both together.
    SetPeriod(settings.Period == 1   ? ReportPeriod::Month
              : settings.Period == 2 ? ReportPeriod::Year
                                     : ReportPeriod::Week);
    SetAverages(settings.Averages);
    rememberedPlace_ = settings.ReportsWindow;
}

void TfrmReport::StoreSettings(platform::WindowSettings& settings) const {
    settings.FirstDay = DayOfWeek_->currentIndex();
    settings.Percentage = Percentage_->isChecked();
    settings.Period = period_ == ReportPeriod::Month ? 1 : period_ == ReportPeriod::Year ? 2 : 0;
    settings.Averages = averages_;
    // If the window was not opened in this run, the place read at the start is handed back
    // unchanged instead of the position of a window that was never placed.
    settings.ReportsWindow = placed_ ? platform::PlaceOf(this) : rememberedPlace_;
}

// Run by OpenFrom or, for a plain show(), by showEvent. placed_ is set first, so the search is not
// repeated even if it ends without a screen.
void TfrmReport::PlaceFirstTime() {
    placed_ = true;
    if (platform::RestorePlace(this, rememberedPlace_)) return;
    QScreen* screen = MainForm ? MainForm->screen() : this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (MainForm && MainForm->isVisible()) {
        // Beside the main window both stay in sight. This window has no frame
        // before it is shown; it will get one like the main window's.
        const QRect beside = MainForm->frameGeometry();
        // The main window's borders are added to this window's size: a main window of 800 by 600
        // with a frame of 816 by 639 adds 16 and 39, so 773 by 573 is taken as 789 by 612.
        const QSize frame = size() + (beside.size() - MainForm->geometry().size());
        if (const std::optional<QPoint> at = platform::BesidePlace(beside, frame, area)) {
            move(*at);
            return;
        }
    }
    // On an available area of 1920 by 1040 at the origin the centre is (959, 519), so a window of
    // 773 by 573 lands at (573, 233).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmReport::CreateWeekControls() {
    DayList_ = new platform::ListView(this, true);
    DayList_->setObjectName(QStringLiteral("DayList"));
    DayList_->setAccessibleName(QStringLiteral("Weeks"));
    DayList_->setGeometry(8, 10, 133, 397);
    DayList_->AddColumn(QStringLiteral("Week"), kWeekColumnWidth);

    Label1_ = new QLabel(QStringLiteral("week starts at:"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->move(8, 422);
    Label1_->adjustSize();

    DayOfWeek_ = new QComboBox(this);
    DayOfWeek_->setObjectName(QStringLiteral("DayOfWeek"));
    DayOfWeek_->setEditable(false);
    for (const std::string& name : LocaleDayNames())
        DayOfWeek_->addItem(platform::Decode(name));
    DayOfWeek_->setCurrentIndex(1);
    // The width ends the box at 82 + 59 = 141, the right edge of the week list (8 + 133). The
    // height is left to the style, whose combo boxes differ.
    DayOfWeek_->setGeometry(82, 418, 59, DayOfWeek_->sizeHint().height());
}

void TfrmReport::CreateModeButtons() {
    // Two radio buttons with the look of push buttons: one of them is always
    // down.
    Time_ = new QPushButton(QStringLiteral("Time"), this);
    Time_->setObjectName(QStringLiteral("Time"));
    Time_->setGeometry(8, 456, 65, 21);
    Percentage_ = new QPushButton(QStringLiteral("Percentage"), this);
    Percentage_->setObjectName(QStringLiteral("Percentage"));
    Percentage_->setGeometry(76, 456, 65, 21);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    for (QPushButton* b : {Time_, Percentage_}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        modeGroup_->addButton(b);
        platform::AnnounceAsRadioButton(b);
    }
    // An exclusive group keeps one button down only once one has been pressed, so the first is
    // chosen here.
    Time_->setChecked(true);
}

void TfrmReport::CreateCommandButtons() {
    comb_ = new QPushButton(QStringLiteral("Compound categories..."), this);
    comb_->setObjectName(QStringLiteral("comb"));
    comb_->setGeometry(8, 502, 133, 25);
    comb_->setAutoDefault(false);

    btnClose_ = new QPushButton(QStringLiteral("Close"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setGeometry(8, 544, 133, 25);
    // This window is not a QDialog, so the default flag alone does not bring Enter here from other
    // controls; keyPressEvent does that.
    btnClose_->setDefault(true);
}

void TfrmReport::CreateTableAndChart() {
    Selected_ = new QGroupBox(QStringLiteral("Selected"), this);
    Selected_->setObjectName(QStringLiteral("Selected"));
    Selected_->setGeometry(148, 4, 621, 565);

    Image1_ = new QLabel(Selected_);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setAccessibleName(QStringLiteral("Chart"));
    Image1_->setAccessibleDescription(
        QStringLiteral("Line chart of the selected rows of the report table, one point per "
                       "column, with the scale at the left and the row names at the right"));
    // Relative to the group box, which stands at (148, 4): the chart starts at x 156 and y 258 of
    // the window. That lines it up with the table, which has the same x and width and ends at 20 +
    // 233 = 253.
    Image1_->setGeometry(8, 254, 605, 303);
    Image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1_->setContextMenuPolicy(Qt::CustomContextMenu);

    // Stays hidden and serves as the holder of the bold font. The marker row is painted with it
    // and FitNameColumn measures with it, so both must keep using the same font.
    Label2_ = new QLabel(this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    QFont bold = font();
    bold.setBold(true);
    Label2_->setFont(bold);
    Label2_->hide();

    // The table lies over the top of the group box, not inside it. Its
    // cells are read from the table the core computed, only as they are
    // painted: a report over every week of a long diary has far too many
    // cells for one object each.
    Report_ = new platform::TableView(this, true);
    Report_->setObjectName(QStringLiteral("Report"));
    Report_->setAccessibleName(QStringLiteral("Report table"));
    Report_->setGeometry(156, 20, 605, 233);
    Report_->setContextMenuPolicy(Qt::CustomContextMenu);
    Report_->horizontalHeader()->setDefaultSectionSize(kNewColumnWidth);
    // Keeps a reference to Model, which is why the destructor takes the model off the view before
    // Model goes.
    tableModel_ = new ReportTableModel(Model, this);
    tableModel_->MarkerFont = Label2_->font();
    Report_->setModel(tableModel_);
    // The group box is a sibling covering the same area; the table has to be above it to be seen
    // and to get the mouse.
    Report_->raise();
}

void TfrmReport::SetTabOrder() {
    // Each call places its second control right after its first, so the pairs have to follow the
    // chain from start to end.
    setTabOrder(DayList_, DayOfWeek_);
    setTabOrder(DayOfWeek_, Time_);
    setTabOrder(Time_, Percentage_);
    setTabOrder(Percentage_, comb_);
    setTabOrder(comb_, btnClose_);
    setTabOrder(btnClose_, Report_);
    Image1_->setFocusPolicy(Qt::NoFocus);
    Selected_->setFocusPolicy(Qt::NoFocus);
}

void TfrmReport::ConnectHandlers() {
    connect(DayOfWeek_, &QComboBox::currentIndexChanged, this, [this] { DayOfWeekChange(); });
    connect(DayList_, &platform::ListView::Changed, this, [this] { DayListChange(); });
    // Whatever switches the mode (a click, a key, a screen reader's toggle)
    // recomputes the table.
    connect(modeGroup_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        // One switch toggles two buttons, one off and one on. Acting on the one that goes on runs
        // TimeClick once.
        if (on) TimeClick();
    });
    connect(Report_, &platform::TableView::Changed, this, [this] { ReportChange(); });
    connect(Report_, &platform::TableView::DoubleClicked, this, [this] { ReportDblClick(); });
    connect(comb_, &QPushButton::clicked, this, [this] { combClick(); });
    connect(btnClose_, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(Report_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowTableMenu(pos); });
    connect(Image1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowChartMenu(pos); });

    // The filter notes key presses in pressedKeys_, and DayListKeyUp takes them out again on
    // release. A control missing here would have its key releases ignored.
    for (QWidget* control : std::initializer_list<QWidget*>{DayList_, DayOfWeek_, Time_,
                                                            Percentage_, comb_, btnClose_, Report_})
        control->installEventFilter(this);
    new platform::KeyUpWatcher(
        this, [this](QKeyEvent* event, QWidget* target) { DayListKeyUp(event, target); });

    // The same keys as in the main window's Edit menu, whichever control
    // has the focus.
    auto* undo = new QAction(QStringLiteral("Undo"), this);
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, [this] {
        // Calling an empty std::function throws, so an unset handler is skipped.
        if (OnUndo) OnUndo();
    });
    auto* redo = new QAction(QStringLiteral("Redo"), this);
    redo->setObjectName(QStringLiteral("Redo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redo, &QAction::triggered, this, [this] {
        if (OnRedo) OnRedo();
    });
    // A shortcut works only once its action belongs to a widget.
    addActions({undo, redo});
}

TfrmReport::~TfrmReport() {
    // ComputeTable and DrawChart return at once from here on.
    Ready = false;
    // Going away is no closing by the user.
    OnSettingsChanged = nullptr;
    // The controls go after this object's members; what they signal while
    // they are torn down must not reach the handlers.
    for (QObject* control : std::initializer_list<QObject*>{
             DayList_, DayOfWeek_, Time_, Percentage_, comb_, btnClose_, Report_, Image1_})
        disconnect(control, nullptr, this, nullptr);
    // The table list reads the table, a member of this object, until it is
    // hidden; a list that was resized asks for its header texts once more as
    // it goes.
    Report_->setModel(nullptr);
}

void TfrmReport::OpenFrom(QWidget* mainForm, TDays* days, TArray* compounds) {
    // The references have to be set before show(), which leads through showEvent to FormShow,
    // where the tables are read.
    DayTable = days;
    CompoundTable = compounds;
    MainForm = mainForm;
    // Clears just the minimised bit, so a window that was also maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // Placed before it shows, so that a maximised window opens maximised.
    if (!placed_) PlaceFirstTime();
    show(); // FormShow runs only if the window was hidden
    raise();
    activateWindow();
}

void TfrmReport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the minimised state is not a new showing.
    if (event->spontaneous()) return;
    if (!placed_) PlaceFirstTime();
    FormShow();
}

void TfrmReport::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising is no closing.
    if (!event->spontaneous() && OnSettingsChanged) OnSettingsChanged();
}

// Collects the categories first, because the rows are built from them, and restores the row
// selection last, because BuildRows clears it. DayOfWeekChange then refills the week list, and the
// rows it selects again bring on the table computation.
void TfrmReport::FormShow() {
    Ready = false;
    if (DayTable)
        Model.CollectReportCategories(*DayTable);
    else
        ReportCategories.Clear();
    BuildRows();
    RestoreRowSelection();
    Ready = true;
    DayOfWeekChange();
}

// A hidden window needs nothing, as its next showing runs FormShow anyway.
void TfrmReport::TablesReloaded() {
    if (!isVisible()) return;
    std::set<double> starts;
    for (int row : DayList_->SelectedRows())
        starts.insert(DayList_->RowData(row).toDouble());
    // The starts are gathered before this call, which replaces the rows holding them and restores
    // the selection by position. If a new week was put in above a selected row 0, that week is now
    // row 1, and the loop below moves the selection there.
    FormShow();
    DayList_->BeginUpdate();
    for (int row = 0; row < DayList_->rowCount(); ++row)
        DayList_->SetRowSelected(row, starts.count(DayList_->RowData(row).toDouble()) > 0);
    DayList_->EndUpdate();
}

// Clears the selection before the rows change, so that it does not pass to whatever row takes the
// same position. Callers that want it back call RestoreRowSelection afterwards and keep Ready
// false meanwhile.
void TfrmReport::BuildRows() {
    static const TArray noCompounds{&TCombined::Class};
    Report_->BeginUpdate();
    Report_->clearSelection();
    Model.BuildRows(CompoundTable ? *CompoundTable : noCompounds);
    tableModel_->Refresh();
    FitNameColumn();
    Report_->EndUpdate();
}

void TfrmReport::FitNameColumn() {
    if (Report_->columnCount() == 0) return;
    // Marker rows are painted bold and so need more room for the same text; each caption is
    // measured in the font it is shown in.
    const QFontMetrics plain(Report_->font());
    const QFontMetrics bold(Label2_->font());
    int needed = 0;
    for (const ReportRow& row : Model.Rows) {
        const QString caption = platform::Decode(row.Caption);
        needed = std::max(needed, (row.RowMarker ? bold : plain).horizontalAdvance(caption));
    }
    // With a padding of 8, a widest name of 150 pixels asks for 158, while one of 230 would ask
    // for 238 and gets 200.
    needed = std::min(needed + CellPadding(Report_), kMaxNameColumnWidth);
    // Widths the user set stay unless a name would be cut off.
    if (Report_->columnWidth(0) < needed) Report_->setColumnWidth(0, needed);
}

void TfrmReport::DayOfWeekChange() {
    DayList_->BeginUpdate();
    Ready = false;
    DayList_->ClearRows();
    if (DayTable) {
        const std::vector<WeekRow> weeks =
            BuildPeriodList(*DayTable, period_, DayOfWeek_->currentIndex());
        for (const WeekRow& week : weeks) {
            const int row = DayList_->AddRow({platform::Decode(week.Caption)});
            // The start stored with the row is what SelectedWeekStarts passes to the computation
            // and what TablesReloaded recognises a week by; the caption is for display.
            DayList_->SetRowData(row, week.Start);
        }
    }
    // Saved states go by position, so a new first weekday keeps the same
    // positions selected. Each selected row notifies as a user's click would.
    const int restored = std::min(DayList_->rowCount(), kSavedRows);
    // With 300 periods the first 256 get their saved state back and the other 44 start unselected.
    for (int i = 0; i < restored; ++i)
        DayList_->SetRowSelected(i, WeekSelection[static_cast<size_t>(i)]);
    DayList_->EndUpdate();
    Ready = true;
    // No selected row has index -1, so the next table request with a selection computes even if
    // the same positions are selected as before: the periods behind them may be others.
    LastWeekIndex = -1;
    platform::PostRequest(this, kChartRequest);
}

void TfrmReport::DayListChange() {
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::TimeClick() {
    // A change of mode leaves the selected weeks as they were, so without this ComputeTable would
    // see nothing new and keep the old figures.
    LastWeekIndex = -1;
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::ReportChange() {
    platform::PostRequest(this, kChartRequest);
}

void TfrmReport::combClick() {
    if (!compoundDialog_ || !CompoundTable) return;
    compoundDialog_->CategoryList = &ReportCategories;
    if (compoundDialog_->EditCompounds(*CompoundTable) != QDialog::Accepted) return;
    // Edited compounds change the figures but not the selected weeks, so the computation has to be
    // asked for explicitly.
    LastWeekIndex = -1;
    Ready = false;
    BuildRows();
    Report_->BeginUpdate();
    RestoreRowSelection();
    Report_->EndUpdate();
    Ready = true;
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::ReportDblClick() {
    const int r = Report_->SelectedRow();
    if (r < 0) return;
    // Category rows come first, then one more row, then the compounds. With 5 category rows, row 6
    // is compound 0, while row 5 gives -1 and row 2 gives -4, for which no dialog opens.
    const int32_t j = r - CategoryRowCount - 1;
    if (compoundDialog_) compoundDialog_->SelectIndex = j;
    if (j >= 0) combClick();
}

void TfrmReport::btnCloseClick() {
    close();
}

// Climbs from the target to this window, because the key may go to an inner widget of a control,
// such as the table's viewport. A null target, or one outside these controls, gives false.
bool TfrmReport::IsKeyUpControl(QWidget* target) const {
    for (QWidget* w = target; w && w != this; w = w->parentWidget())
        if (w == DayList_ || w == DayOfWeek_ || w == Time_ || w == Percentage_ || w == comb_ ||
            w == btnClose_ || w == Report_)
            return true;
    return false;
}

void TfrmReport::DayListKeyUp(QKeyEvent* event, QWidget* target) {
    // Only a key pressed in this window acts: the release of the Escape or
    // Enter that closed a dialog over it lands here too.
    if (!pressedKeys_.remove(event->key()) || !IsKeyUpControl(target)) return;
    if (event->key() == Qt::Key_Space && (target == Report_ || Report_->isAncestorOf(target)))
        ReportDblClick();
    if (event->key() == Qt::Key_F1) ShowHelp(this, kHelpReports);
    if (event->key() == Qt::Key_Escape) btnCloseClick();
    if (platform::IsCtrlTab(event) && MainForm) {
        MainForm->setWindowState(MainForm->windowState() & ~Qt::WindowMinimized);
        MainForm->show();
        MainForm->raise();
        MainForm->activateWindow();
    }
}

void TfrmReport::keyPressEvent(QKeyEvent* event) {
    // Enter, which no control takes, presses the default button; on
    // "Compound categories..." it presses that one, as it has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == comb_)
            comb_->click();
        else
            btnClose_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmReport::eventFilter(QObject* watched, QEvent* event) {
    // An event the period menu takes ends here, so its key is not noted as pressed and its release
    // does nothing.
    if (watched == DayList_ && PeriodMenuEvent(event)) return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key held down since before this window got the focus sends repeats here. Counting them
        // as presses would let its release act after all.
        if (!key->isAutoRepeat()) pressedKeys_.insert(key->key());
        if (watched == Report_ && key->matches(QKeySequence::Copy)) {
            CopyTable();
            // Ends the event here, as a Qt item view answers the copy key itself by putting just
            // the current cell on the clipboard.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmReport::event(QEvent* event) {
    if (event->type() == platform::RequestEvent::EventType()) {
        const int request = static_cast<platform::RequestEvent*>(event)->Request;
        if (request == kTableRequest)
            ComputeTable();
        else if (request == kChartRequest)
            DrawChart();
        return true;
    }
    // The release of a key that is down while the window hides may go elsewhere. A leftover entry
    // would let a later stray release act.
    if (event->type() == QEvent::Hide) pressedKeys_.clear();
    return QWidget::event(event);
}

std::vector<double> TfrmReport::SelectedWeekStarts() const {
    std::vector<double> starts;
    for (int row : DayList_->SelectedRows())
        starts.push_back(DayList_->RowData(row).toDouble());
    return starts;
}

void TfrmReport::ComputeTable() {
    if (!Ready) return;
    const int32_t index = DayList_->SelectedRow();
    const int32_t count = DayList_->SelectedCount();
    // The first selected row and the number of rows stand for the selection: going from row 2
    // alone to rows 2 to 4 changes (2, 1) into (2, 3) and computes.
    if (index == LastWeekIndex && count == LastWeekCount) return;
    LastWeekIndex = index;
    LastWeekCount = count;
    // Sent before the work starts, so a directly connected slot still finds the previous table in
    // Model.
    emit TableComputed();

    Ready = false;
    Report_->BeginUpdate();
    // Saves the states that DayOfWeekChange restores. Entries beyond the end of a short list keep
    // their earlier values.
    const int saved = std::min(DayList_->rowCount(), kSavedRows);
    for (int i = 0; i < saved; ++i)
        WeekSelection[static_cast<size_t>(i)] = DayList_->IsRowSelected(i);

    static const TArray noCompounds{&TCombined::Class};
    static const TDays noDays;
    Model.ComputeTable(DayTable ? *DayTable : noDays, CompoundTable ? *CompoundTable : noCompounds,
                       SelectedWeekStarts(),
                       Percentage_->isChecked() ? ReportMode::Percentage : ReportMode::Time,
                       LocaleDayNames(), {period_, averages_});
    // Has to come between the computation and ShowTable, so that the view is told the final set of
    // columns.
    AddGoalsToTable();
    ShowTable();

    // With no week selected the saved rows are forgotten, and the restore that follows clears the
    // table's selection.
    if (count == 0) RowSelection.fill(false);
    RestoreRowSelection();
    Report_->EndUpdate();
    Ready = true;
    // The same rows may now hold other figures, so the chart has to be drawn even though the row
    // selection is unchanged.
    LastRowIndex = -1;
    platform::PostRequest(this, kChartRequest);
}

void TfrmReport::ShowTable() {
    Selected_->setTitle(platform::Decode(Model.PeriodCaption));
    // Asked before Refresh adds the columns. The name column is fitted when columns first appear;
    // later computations leave its width alone.
    const bool hadNames = Report_->columnCount() > 0;
    tableModel_->Refresh();
    if (!hadNames) FitNameColumn();
}

// Sets each saved position both ways, so a row whose saved state is false is deselected. Rows from
// 256 on are left as they are.
void TfrmReport::RestoreRowSelection() {
    const int restored = std::min(Report_->rowCount(), kSavedRows);
    for (int i = 0; i < restored; ++i)
        Report_->SetRowSelected(i, RowSelection[static_cast<size_t>(i)]);
}

void TfrmReport::DrawChart() {
    if (!Ready) return;
    const int32_t index = Report_->SelectedRow();
    // LastRowIndex starts at 0, so the first request with no row selected, index -1, differs from
    // it and draws a chart as well.
    const int32_t count = Report_->SelectedCount();
    // The same selection is drawn again only for a new size; no row selected
    // is a selection too.
    if (index == LastRowIndex && count == LastRowCount && !chartResized_) return;
    chartResized_ = false;
    LastRowIndex = index;
    LastRowCount = count;
    emit ChartDrawn();

    std::vector<bool> selected;
    for (int r = 0; r < Report_->rowCount(); ++r)
        selected.push_back(Report_->IsRowSelected(r));
    const ChartInput input = TableChartInput(Model, selected, Percentage_->isChecked());

    const QFont font = ChartFont();
    // The chart fills its label, however large the window has grown.
    const Chart chart =
        ComputeChart(input, QtFontMetrics(font), Image1_->width(), Image1_->height());
    // Takes over the selection as the chart reports it; RestoreRowSelection applies it after the
    // next rebuild.
    const size_t saved = std::min<size_t>(chart.RowSelection.size(), kSavedRows);
    for (size_t i = 0; i < saved; ++i)
        RowSelection[i] = chart.RowSelection[i];
    // Kept beside the label's pixmap: SavePicture writes this image, and LayOut compares its size
    // with the label's.
    chartImage_ = PaintChart(chart, font);
    Image1_->setPixmap(QPixmap::fromImage(chartImage_));
}

QString TfrmReport::SelectedRowsText() const {
    const TextTable table = VisibleTable(Model);
    // Relies on VisibleTable returning at least one line; a first line without cells means there
    // is no table yet.
    if (table.front().empty()) return QString();
    QList<int> rows = Report_->SelectedRows();
    // With no row selected the whole table is given.
    if (rows.isEmpty()) return QString::fromStdString(TabSeparatedText(table));
    return QString::fromStdString(
        TabSeparatedText(table, std::vector<int>(rows.begin(), rows.end())));
}

void TfrmReport::CopyTable() {
    const QString text = SelectedRowsText();
    // Without a table the clipboard keeps what it held.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TfrmReport::ExportCsv() {
    if (Model.Columns.empty()) return;
    const QString path = platform::AskSaveFileName(
        this, QStringLiteral("Export CSV"), QStringLiteral("report.csv"),
        QStringLiteral("CSV files (*.csv);;All files (*)"), platform::SaveKind::Document);
    // An empty path means that the dialog was cancelled, which is no error.
    if (path.isEmpty()) return;
    const std::string csv = CsvText(VisibleTable(Model), CsvStyle::Standard);
    if (!WriteFile(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size()))))
        platform::ShowError(this, QStringLiteral("Cannot write the file \"%1\".").arg(path),
                            windowTitle());
}

void TfrmReport::SavePicture() {
    if (chartImage_.isNull()) return;
    const QString path = platform::AskSaveFileName(
        this, QStringLiteral("Save picture"), QStringLiteral("chart.png"),
        QStringLiteral("PNG pictures (*.png);;All files (*)"), platform::SaveKind::Picture);
    if (path.isEmpty()) return;
    QFile file(path);
    // The format is given explicitly, so the file holds PNG data whatever extension the user
    // typed. The picture keeps the size at which it was last drawn.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !chartImage_.save(&file, "PNG"))
        platform::ShowError(this, QStringLiteral("Cannot write the file \"%1\".").arg(path),
                            windowTitle());
}

void TfrmReport::ShowTableMenu(const QPoint& pos) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, [this] { CopyTable(); });
    // Shows the key beside the item; while the table has the focus, the key itself is caught in
    // eventFilter.
    copy->setShortcut(QKeySequence::Copy);
    QAction* csv = menu.addAction(QStringLiteral("Export CSV..."), this, [this] { ExportCsv(); });
    const bool hasTable = !Model.Columns.empty();
    copy->setEnabled(hasTable);
    csv->setEnabled(hasTable);
    // For a scrolling view Qt gives the position relative to the viewport, which begins below the
    // header. Mapping it from Report_ would open the menu too high.
    menu.exec(Report_->viewport()->mapToGlobal(pos));
}

void TfrmReport::ShowChartMenu(const QPoint& pos) {
    QMenu menu(this);
    QAction* save =
        menu.addAction(QStringLiteral("Save picture..."), this, [this] { SavePicture(); });
    // Disabled until a first chart has been drawn; SavePicture checks the same condition itself.
    save->setEnabled(!chartImage_.isNull());
    menu.exec(Image1_->mapToGlobal(pos));
}

} // namespace zorvan
