#include "mainwindow/main.h"

#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include "calculation/calculate.h"
#include "calculation/gaps.h"
#include "data/datafile.h"
#include "data/dayorder.h"
#include "data/diaryedit.h"
#include "data/help.h"
#include "data/locale.h"
#include "data/paths.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/away.h"
#include "mainwindow/outside.h"
#include "mainwindow/progr.h"
#include "mainwindow/tracking.h"
#include "mainwindow/tray.h"
#include "platform/anchors.h"
#include "platform/dialog.h"
#include "platform/keys.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace zorvan {

const char* const kMainWindowTitle = "Quen's Zorvan Calculator v1.1 beta";

namespace {

const int kMainClientWidth = 738;
const int kMainClientHeight = 507;

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

bool Inside(const QWidget* control, const QWidget* target) {
    return control && target && (target == control || control->isAncestorOf(target));
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top) {
    QPushButton* button = platform::MakeButton(parent, name, caption, left, top);
    button->setAutoDefault(false);
    return button;
}

// A column at least as wide as its widest text needs in the list's font.
int FitWidth(const QWidget* list, int width, std::initializer_list<QString> samples) {
    const QFontMetrics fm = list->fontMetrics();
    for (const QString& sample : samples)
        width = std::max(width, fm.horizontalAdvance(sample) + 12);
    return width;
}

} // namespace

TForm1::TForm1(const std::string& dataPath, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(kMainWindowTitle);
    // The window may grow from the size its controls were placed for.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    dayNames_ = LocaleDayNames();
    // What the saving thread says is looked at here, on the window's own
    // thread, and never after the window is gone.
    Document = std::make_unique<OpenDiary>(dataPath, [this](OpenDiary::Task task) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    });
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    connect(saveTimer_, &QTimer::timeout, this, [this] { Document->SaveDue(); });
    CreateControls();
    FormCreate();
}

TForm1::~TForm1() {
    // A snapshot still on its way is written before anything else goes.
    Document->SaveNow();
    // The lists must not call back into a half-destroyed window.
    DayList->disconnect(this);
    List->disconnect(this);
    ShowHelp(this, kHelpClose);
    // Windows and dialogs made children of this one work on the tables by
    // reference: they go before the tables do.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow()) delete child;
}

void TForm1::SetDialogs(TfrmDay* dayDialog, TfrmEditDay* recordDialog) {
    dayDialog_ = dayDialog;
    recordDialog_ = recordDialog;
}

void TForm1::CreateControls() {
    CreateMenu();
    auto* client = new QWidget(this);
    client->setObjectName("Client");
    client->resize(kMainClientWidth, kMainClientHeight);
    client->setMinimumSize(kMainClientWidth, kMainClientHeight);
    setCentralWidget(client);
    CreateDaySide(client);
    CreateRecordSide(client);
    ConnectControls();
    AnchorControls(client);

    adjustSize();
    const QSize first(kMainClientWidth, kMainClientHeight + menuBar()->sizeHint().height());
    resize(first);
    setMinimumSize(first);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::CreateMenu() {
    // Undo and redo act on the diary whichever control has the focus; the
    // entries name the change they would take back or make again.
    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("EditMenu");
    Undo = edit->addAction("Undo");
    Undo->setObjectName("Undo");
    Undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(Undo, &QAction::triggered, this, &TForm1::UndoClick);
    Redo = edit->addAction("Redo");
    Redo->setObjectName("Redo");
    // The first key is the one the menu shows.
    Redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(Redo, &QAction::triggered, this, &TForm1::RedoClick);
    edit->addSeparator();
    SortDays = edit->addAction("Sort Days by Date");
    SortDays->setObjectName("SortDays");
    connect(SortDays, &QAction::triggered, this, &TForm1::SortDaysClick);
    EditMenuChange();

    Tracker = new Tracking(*Document, *this, this);
    Tracker->CreateMenu(menuBar());

    // Without a system menu to extend, "About..." and "Help..." live in a menu
    // bar above the client area.
    QMenu* menu = menuBar()->addMenu("&Help");
    menu->setObjectName("HelpMenu");
    QAction* about = menu->addAction("About...");
    about->setObjectName("About");
    connect(about, &QAction::triggered, this, &TForm1::AboutClick);
    // The tab shows "F1" as the key hint only: F1 itself opens the topic of
    // the control that has the focus, so no shortcut is bound here.
    QAction* help = menu->addAction("Help...\tF1");
    help->setObjectName("Help");
    connect(help, &QAction::triggered, this, &TForm1::HelpClick);
}

void TForm1::CreateDaySide(QWidget* client) {
    DayList = new platform::ListView(client);
    DayList->setObjectName("DayList");
    DayList->setAccessibleName("Days");
    DayList->setGeometry(6, 8, 229, 395);
    // The widths are those of the classic layout; where the platform font
    // needs more room for a date or a time, the comment column gives it.
    QString widestDay;
    for (const std::string& name : dayNames_)
        if (DayList->fontMetrics().horizontalAdvance(platform::Decode(name)) >
            DayList->fontMetrics().horizontalAdvance(widestDay))
            widestDay = platform::Decode(name);
    const int dateWidth = FitWidth(DayList, 70, {"Date", "00.00.00 " + widestDay});
    DayList->AddColumn("Date", dateWidth);
    DayList->AddColumn("Comment", std::max(60, 138 - (dateWidth - 70)));

    NewDay = MakeButton(client, "NewDay", "New Day", 6, 410);
    DelDay = MakeButton(client, "DelDay", "Delete Day", 84, 410);
    EditDay = MakeButton(client, "EditDay", "Edit Day", 162, 410);
    DayUp = MakeButton(client, "DayUp", "Day Up", 46, 438);
    DayDown = MakeButton(client, "DayDown", "Day Down", 124, 438);
    Categories = MakeButton(client, "Categories", "Categories...", 6, 478);
    Calculate = MakeButton(client, "Calculate", "Calculate!", 84, 478);
    Reports = MakeButton(client, "Reports", "Reports...", 162, 478);
}

void TForm1::CreateRecordSide(QWidget* client) {
    Selected = new QGroupBox("Selected", client);
    Selected->setObjectName("Selected");
    Selected->setGeometry(244, 2, 487, 499);

    List = new platform::ListView(Selected);
    List->setObjectName("List");
    List->setAccessibleName("Records");
    List->setGeometry(12, 16, 463, 437);
    const int timeWidth = FitWidth(List, 80, {"00:00 .. 00:00", "Categories:"});
    const int categoryWidth = FitWidth(List, 80, {"Category"});
    const int durationWidth = FitWidth(List, 60, {"Duration", "00:00"});
    const int weightWidth = FitWidth(List, 50, {"Weight", "-100%"});
    const int extra = timeWidth + categoryWidth + durationWidth + weightWidth - (80 + 80 + 60 + 50);
    List->AddColumn("Time", timeWidth);
    List->AddColumn("Category", categoryWidth);
    List->AddColumn("Comment", std::max(80, 172 - extra));
    List->AddColumn("Duration", durationWidth);
    List->AddColumn("Weight", weightWidth);

    Add = MakeButton(Selected, "Add", "Add", 12, 462);
    Delete = MakeButton(Selected, "Delete", "Delete", 90, 462);
    Edit = MakeButton(Selected, "Edit", "Edit", 168, 462);
    Up = MakeButton(Selected, "Up", "Up", 246, 462);
    Down = MakeButton(Selected, "Down", "Down", 324, 462);
}

void TForm1::AnchorControls(QWidget* client) {
    anchors_ = std::make_unique<platform::Anchors>(client);
    // The day list takes the extra height; its buttons stay below it.
    anchors_->Add(DayList, platform::kGrowsDown);
    for (QPushButton* b : {NewDay, DelDay, EditDay, DayUp, DayDown, Categories, Calculate, Reports})
        anchors_->Add(b, platform::kMovesDown);
    // The record side takes the rest, its buttons below its list.
    anchors_->Add(Selected, platform::kGrowsBothWays);
    anchors_->Add(List, platform::kGrowsBothWays);
    for (QPushButton* b : {Add, Delete, Edit, Up, Down})
        anchors_->Add(b, platform::kMovesDown);
    listWidth_ = List->width();
}

void TForm1::LayOut() {
    anchors_->Apply();
    // The comment column takes what the record list grew or shrank by, so that
    // the other columns keep their widths and no column is pushed out of
    // sight; it never gets narrower than a comment's first letters.
    constexpr int kCommentColumn = 2;
    const int grown = List->width() - listWidth_;
    listWidth_ = List->width();
    if (grown != 0)
        List->setColumnWidth(kCommentColumn,
                             std::max(40, List->columnWidth(kCommentColumn) + grown));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayOut();
}

void TForm1::ConnectControls() {
    for (QPushButton* b : {DelDay, EditDay, DayUp, DayDown, Calculate, Add, Delete, Edit, Up, Down})
        b->setEnabled(false);

    QWidget* order[] = {DayList, NewDay, DelDay, EditDay, DayUp, DayDown, Categories, Calculate,
                        Reports, List,   Add,    Delete,  Edit,  Up,      Down};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(NewDay, &QPushButton::clicked, this, &TForm1::NewDayClick);
    connect(DelDay, &QPushButton::clicked, this, &TForm1::DelDayClick);
    connect(EditDay, &QPushButton::clicked, this, &TForm1::EditDayClick);
    connect(DayUp, &QPushButton::clicked, this, &TForm1::DayUpClick);
    connect(DayDown, &QPushButton::clicked, this, &TForm1::DayDownClick);
    connect(Categories, &QPushButton::clicked, this, &TForm1::CategoriesClick);
    connect(Calculate, &QPushButton::clicked, this, &TForm1::CalculateClick);
    connect(Reports, &QPushButton::clicked, this, &TForm1::ReportsClick);
    connect(Add, &QPushButton::clicked, this, &TForm1::AddClick);
    connect(Delete, &QPushButton::clicked, this, &TForm1::DeleteClick);
    connect(Edit, &QPushButton::clicked, this, &TForm1::EditClick);
    connect(Up, &QPushButton::clicked, this, &TForm1::UpClick);
    connect(Down, &QPushButton::clicked, this, &TForm1::DownClick);
    connect(DayList, &platform::ListView::Changed, this, &TForm1::DayListChange);
    connect(DayList, &platform::ListView::DoubleClicked, this, &TForm1::DayListDblClick);
    connect(List, &platform::ListView::Changed, this, &TForm1::ListChange);
    connect(List, &platform::ListView::DoubleClicked, this, &TForm1::ListDblClick);

    // The window sees every key release first; the focused list's own keys
    // come after it. F1 in a list asks for the list's topic alone: asking for
    // the window's topic first would only be replaced at once, and a help
    // file that cannot be opened would be reported twice.
    keys_ = new platform::KeyUpWatcher(this, [this](QKeyEvent* event, QWidget* target) {
        const bool inList = Inside(DayList, target) || Inside(List, target);
        if (!(inList && event->key() == Qt::Key_F1)) FormKeyUp(event);
        if (Inside(DayList, target))
            DayListKeyUp(event);
        else if (Inside(List, target))
            ListKeyUp(event);
    });
}

void TForm1::FormCreate() {
    ConnectDocument();
    CurrentDay = nullptr;
    CurrentDayIndex = -1;
    LoadDiary();
    Ready = true;
    Tray = new TrayIcon(Tracker, *Document, this);
    connect(Tracker, &Tracking::Changed, Tray, &TrayIcon::Update);
    Tracker->Refresh();
    Away =
        new AwayWatch(Tracker, this, QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    FillDayList();
    EditMenuChange();
    UpdateTitle();
    Outside = new OutsideChanges(*Document, *this, Tracker, this);
    // The first look (for conflict copies above all) comes once the window
    // is up and the start-up messages are answered.
    QTimer::singleShot(0, Outside, [this] { Outside->Start(); });
}

// ---- undo and redo ----

void TForm1::EditMenuChange() {
    const DiaryEditor& editor = Document->Editor();
    Undo->setText(Utf8(editor.UndoText()));
    Undo->setEnabled(editor.CanUndo());
    Redo->setText(Utf8(editor.RedoText()));
    Redo->setEnabled(editor.CanRedo());
    SortDays->setEnabled(!DaysInDateOrder(Document->Days()));
}

void TForm1::UndoClick() {
    if (Document->Editor().CanUndo()) ShowChange(Document->Editor().Undo());
}

void TForm1::RedoClick() {
    if (Document->Editor().CanRedo()) ShowChange(Document->Editor().Redo());
}

void TForm1::ShowChange(const ChangePlace& place) {
    if (place.DaysReordered) {
        ShowDayOrder();
    } else if (place.Part == ChangePlace::Table::Days) {
        {
            // Only these rows changed, so only they are touched: a refill of
            // a long diary's list would keep the window busy for long. The
            // record side is rebuilt below.
            const QSignalBlocker block(DayList);
            if (place.DayCountChanged && place.Day >= 0) {
                DayList->insertRow(place.Day);
                SetDayRow(place.Day);
            } else if (place.DayCountChanged) {
                DayList->RemoveRow(place.OtherDay);
            } else {
                for (int32_t row : {place.Day, place.OtherDay})
                    if (row >= 0) SetDayRow(row);
            }
            DayList->viewport()->update();
        }
        if (place.Day < 0) {
            // A day went away: as after "Delete Day", no day is current.
            DayList->clearSelection();
            DayListChange();
        }
        if (place.Day >= 0 && place.Day < DayList->rowCount()) {
            DayList->SelectOnly(place.Day);
            // The row may have been selected before: its day changed all the same.
            DayListChange();
            if (place.Record >= 0 && place.Record < List->rowCount())
                List->SelectOnly(place.Record);
        }
    }
    if (OnRestored) OnRestored();
}

// ---- day list ----

void TForm1::SetDayRow(int row) {
    const auto* day = Document->Days().At<TTimeArray>(row);
    DayList->SetRowTexts(row,
                         {Utf8(FormatDateDay(day->Date, dayNames_)), platform::Decode(day->Name)});
    DayList->SetRowBackground(row, day->Closed ? platform::Light3DColor() : QColor());
}

void TForm1::FillDayList() {
    DayList->BeginUpdate();
    {
        // One rebuild of the record side at the end instead of one per row.
        const QSignalBlocker block(DayList);
        DayList->ClearRows();
        for (int32_t i = 0; i < Document->Days().Count(); ++i) {
            DayList->AddRow({});
            SetDayRow(i);
        }
    }
    if (DayList->rowCount() > 0) DayList->ScrollToRow(DayList->rowCount() - 1);
    CurrentDayIndex = -1;
    CurrentDay = nullptr;
    DayList->EndUpdate();
    DayListChange();
}

void TForm1::NewDayClick() {
    if (!dayDialog_ || !MayChange()) return;
    const QDate today = QDate::currentDate();
    dayDialog_->Fill(DateToSerial(today.year(), today.month(), today.day()), QString());
    if (dayDialog_->exec() != QDialog::Accepted) return;
    const std::optional<double> date = dayDialog_->DateValue();
    if (!date) return;
    Document->Editor().AddDay(*date, platform::Encode(dayDialog_->Comment->text()));
    FillDayList();
    DayList->setFocus();
    DayList->SelectOnly(DayList->rowCount() - 1);
}

void TForm1::DelDayClick() {
    if (CurrentDayIndex < 0 || !CurrentDayOpen() || !MayChange()) return;
    if (!platform::AskDelete(this, "day", DayList->Text(CurrentDayIndex, 0), "Day")) return;
    Document->Editor().DeleteDay(CurrentDayIndex);
    FillDayList();
}

void TForm1::EditDayClick() {
    if (!dayDialog_ || !CurrentDayOpen() || !MayChange()) return;
    TTimeArray* day = CurrentDay;
    const int32_t row = CurrentDayIndex;
    dayDialog_->Fill(day->Date, platform::Decode(day->Name));
    if (dayDialog_->exec() != QDialog::Accepted) return;
    const std::optional<double> date = dayDialog_->DateValue();
    if (!date) return;
    Document->Editor().SetDay(row, *date, platform::Encode(dayDialog_->Comment->text(), day->Name));
    // The new row texts rebuild the record side, so its heading follows.
    SetDayRow(row);
}

void TForm1::MoveDay(int delta) {
    const int row = DayList->SelectedRow();
    const int other = row + delta;
    if (row < 0 || other < 0 || other >= DayList->rowCount() || !MayChange()) return;
    DayList->BeginUpdate();
    Ready = false;
    Document->Editor().ExchangeDays(row, other);
    DayList->ExchangeRows(row, other);
    // Closed and open days may have changed places: their colours follow.
    SetDayRow(row);
    SetDayRow(other);
    Ready = true;
    DayList->EndUpdate();
    DayList->SelectOnly(other);
}

void TForm1::DayUpClick() {
    MoveDay(-1);
}

void TForm1::DayDownClick() {
    MoveDay(1);
}

void TForm1::DayListDblClick() {
    EditDayClick();
}

void TForm1::DayListKeyUp(QKeyEvent* event) {
    if (!platform::RunListKey(
            event->key(), [this] { EditDayClick(); }, [this] { NewDayClick(); },
            [this] { DelDayClick(); }) &&
        event->key() == Qt::Key_F1)
        ShowHelp(this, kHelpDays);
}

// ---- record side ----

bool TForm1::CurrentDayOpen() const {
    return CurrentDay && !CurrentDay->Closed;
}

QStringList TForm1::RecordTexts(const TRecord& record) const {
    QStringList texts = {Utf8(ClockText(record.Start) + " .. " + ClockText(record.Stop)),
                         platform::Decode(record.Name), platform::Decode(record.Comment)};
    if (CurrentDay && CurrentDay->Closed)
        texts << Utf8(ClockText(record.Duration)) << Utf8(WeightText(record.Weight));
    return texts;
}

void TForm1::DayListChange() {
    if (!Ready) return;
    List->BeginUpdate();
    const int row = DayList->SelectedRow();
    List->ClearRows();
    CurrentDayIndex = -1;
    CurrentDay = nullptr;

    TTimeArray* day =
        row >= 0 && row < Document->Days().Count() ? Document->Days().At<TTimeArray>(row) : nullptr;
    const bool open = day && !day->Closed;
    EditDay->setEnabled(open);
    DelDay->setEnabled(open);
    DayUp->setEnabled(row > 0);
    DayDown->setEnabled(row >= 0 && row < DayList->rowCount() - 1);
    List->setEnabled(row >= 0);
    Add->setEnabled(open);
    Calculate->setEnabled(open);
    ListChange();

    if (!day) {
        Selected->setTitle("Day: [not selected]");
        List->SetListBackground(palette().color(QPalette::Base));
        List->EndUpdate();
        return;
    }
    CurrentDayIndex = row;
    CurrentDay = day;

    QString heading = "Day: " + Utf8(FormatDateDay(day->Date, dayNames_));
    if (!day->Name.empty()) heading += ", " + platform::Decode(day->Name);
    if (day->Closed) heading += " - CLOSED";
    Selected->setTitle(heading);
    List->SetListBackground(day->Closed ? platform::Light3DColor()
                                        : palette().color(QPalette::Base));

    for (int32_t i = 0; i < day->Count(); ++i)
        List->AddRow(RecordTexts(*day->At<TRecord>(i)));
    // The record still running comes last, its end "now" in italics; it is
    // not one of the day's records until it is stopped.
    if (const std::optional<QStringList> running = Tracker->RowFor(row))
        List->SetRowItalic(List->AddRow(*running), true);
    if (day->Closed && day->Totals) {
        const TReport& totals = *day->Totals;
        List->AddRow({});
        List->AddRow({"Duration:", Utf8(ClockText(totals.Duration))});
        List->AddRow({"Value:", Utf8(PercentText(totals.Value))});
        List->AddRow({});
        for (int32_t i = 0; i < totals.Count(); ++i) {
            const auto* item = totals.At<TCategoryData>(i);
            List->AddRow({i == 0 ? "Categories:" : "", platform::Decode(item->Name),
                          platform::Decode(item->Comment), Utf8(ClockText(item->Duration)),
                          Utf8(WeightText(item->Weight))});
        }
    }
    List->EndUpdate();
}

void TForm1::ListChange() {
    const int row = List->SelectedRow();
    const bool editable = row >= 0 && CurrentDayOpen() && row < CurrentDay->Count();
    Edit->setEnabled(editable);
    Delete->setEnabled(editable);
    Up->setEnabled(editable && row > 0);
    Down->setEnabled(editable && row < CurrentDay->Count() - 1);
}

void TForm1::AddClick() {
    if (!recordDialog_ || !CurrentDayOpen() || !MayChange()) return;
    if (Document->Categories().Count() == 0) {
        OfferCategoriesFirst();
        return;
    }
    const TTimeArray* day = CurrentDay;
    // The dialog edits a new record of its own; the day gets it only on Ok.
    TRecord record;
    // A new record starts where the previous one ended, with no length yet.
    if (day->Count() > 0) record.Start = day->At<TRecord>(day->Count() - 1)->Stop;
    record.Stop = record.Start;
    if (recordDialog_->EditRecord(record, Document->Categories()) != QDialog::Accepted) return;
    const int32_t index = Document->Editor().AddRecord(CurrentDayIndex, record);
    const int row = List->AddRow(RecordTexts(*day->At<TRecord>(index)));
    List->SelectOnly(row);
}

void TForm1::EditClick() {
    const int row = List->SelectedRow();
    if (!recordDialog_ || !CurrentDayOpen() || row < 0 || row >= CurrentDay->Count() ||
        !MayChange())
        return;
    TRecord record;
    record.Assign(CurrentDay->Get(row));
    if (recordDialog_->EditRecord(record, Document->Categories()) != QDialog::Accepted) return;
    Document->Editor().SetRecord(CurrentDayIndex, row, record);
    List->SetRowTexts(row, RecordTexts(*CurrentDay->At<TRecord>(row)));
}

void TForm1::DeleteClick() {
    const int row = List->SelectedRow();
    if (!CurrentDayOpen() || row < 0 || row >= CurrentDay->Count() || !MayChange()) return;
    if (!platform::AskDelete(this, "record", List->Text(row, 0), "Day")) return;
    Document->Editor().DeleteRecord(CurrentDayIndex, row);
    List->RemoveRow(row);
    if (List->rowCount() > 0)
        List->SelectOnly(std::min(row, List->rowCount() - 1));
    else
        List->clearSelection();
    ListChange();
}

void TForm1::MoveRecord(int delta) {
    const int row = List->SelectedRow();
    const int other = row + delta;
    if (!CurrentDayOpen() || row < 0 || row >= CurrentDay->Count() || other < 0 ||
        other >= List->rowCount() || other >= CurrentDay->Count() || !MayChange())
        return;
    Document->Editor().ExchangeRecords(CurrentDayIndex, row, other);
    List->ExchangeRows(row, other);
    List->SelectOnly(other);
}

void TForm1::UpClick() {
    MoveRecord(-1);
}

void TForm1::DownClick() {
    MoveRecord(1);
}

void TForm1::CalculateClick() {
    if (!CurrentDayOpen() || !MayChange()) return;
    // The day is checked before it is closed for good: the time nobody
    // accounted for, and the time two records both claim.
    QString question = "Calculating day result will disable all editing. Continue?";
    const std::vector<GapOrOverlap> unclear = GapsAndOverlaps(*CurrentDay);
    if (!unclear.empty()) question += "\n";
    for (const GapOrOverlap& item : unclear)
        question += "\n" + platform::Decode(GapOrOverlapText(item));
    if (platform::AskYesNo(this, question, "Calculate") == platform::Answer::No) return;
    const int32_t row = CurrentDayIndex;
    Document->Editor().CloseDay(
        row, [this](TTimeArray& day) { CalculateDay(day, Document->Categories()); });
    {
        const QSignalBlocker block(DayList);
        SetDayRow(row);
    }
    DayList->viewport()->update();
    DayListChange();
}

void TForm1::ListDblClick() {
    if (List->SelectedRow() >= 0)
        EditClick();
    else
        AddClick();
}

void TForm1::ListKeyUp(QKeyEvent* event) {
    if (!platform::RunListKey(
            event->key(), [this] { EditClick(); }, [this] { AddClick(); },
            [this] { DeleteClick(); }) &&
        event->key() == Qt::Key_F1)
        ShowHelp(this, kHelpRecords);
}

// ---- frame ----

void TForm1::CategoriesClick() {
    if (OnCategories) OnCategories();
}

void TForm1::ReportsClick() {
    if (OnReports) OnReports();
}

void TForm1::AboutClick() {
    TfrmPrg::ShowAbout(this);
}

void TForm1::HelpClick() {
    ShowHelp(this, kHelpContents);
}

void TForm1::FormKeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, kHelpMainWindow);
    } else if (platform::IsCtrlTab(event)) {
        if (ReportsVisible && ReportsVisible()) ReportsClick();
    }
}

} // namespace zorvan
