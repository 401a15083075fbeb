// The reports window's choice of period and of the Average column. The
// window's first look stays as it always was, so the choice lives in a
// context menu of the week list and in shortcuts of the window, not in
// controls of its own.
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "platform/deferred.h"
#include "platform/listview.h"
#include "reports/report.h"

namespace zorvan {

namespace {

struct PeriodTexts {
    ReportPeriod Period;
    const char* Action; // the menu's, and the accessible name of the list
    const char* Column; // the list's column caption
    const char* Name;   // objectName of the action
    Qt::Key Key;        // with Ctrl
};

const PeriodTexts kPeriods[] = {
    {ReportPeriod::Week, "Weeks", "Week", "ByWeek", Qt::Key_1},
    {ReportPeriod::Month, "Months", "Month", "ByMonth", Qt::Key_2},
    {ReportPeriod::Year, "Years", "Year", "ByYear", Qt::Key_3},
};

const PeriodTexts& TextsOf(ReportPeriod period) {
    for (const PeriodTexts& texts : kPeriods)
        if (texts.Period == period) return texts;
    return kPeriods[0];
}

} // namespace

void TfrmReport::CreatePeriodMenu() {
    periodMenu_ = new QMenu(this);
    periodMenu_->setObjectName(QStringLiteral("PeriodMenu"));
    periodGroup_ = new QActionGroup(this);
    periodGroup_->setExclusive(true);
    for (const PeriodTexts& texts : kPeriods) {
        auto* action = new QAction(QString::fromLatin1(texts.Action), this);
        action->setObjectName(QString::fromLatin1(texts.Name));
        action->setCheckable(true);
        action->setChecked(texts.Period == period_);
        action->setShortcut(QKeySequence(Qt::CTRL | texts.Key));
        periodGroup_->addAction(action);
        periodMenu_->addAction(action);
        const ReportPeriod period = texts.Period;
        // Triggered only by the user (the menu or the shortcut); SetPeriod
        // checks the action without it.
        connect(action, &QAction::triggered, this, [this, period] {
            if (period == period_) return;
            ApplyPeriod(period);
            NotifyOptionsChanged();
        });
        (period == ReportPeriod::Week    ? byWeek_
         : period == ReportPeriod::Month ? byMonth_
                                         : byYear_) = action;
    }
    periodMenu_->addSeparator();
    averagesAction_ = new QAction(QStringLiteral("Averages"), this);
    averagesAction_->setObjectName(QStringLiteral("Averages"));
    averagesAction_->setCheckable(true);
    averagesAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    periodMenu_->addAction(averagesAction_);
    connect(averagesAction_, &QAction::triggered, this, [this](bool on) {
        ApplyAverages(on);
        NotifyOptionsChanged();
    });
    // The window holds the same actions, so that their keys work whichever
    // control has the focus.
    addActions({byWeek_, byMonth_, byYear_, averagesAction_});
    CreateGoalActions();

    DayList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DayList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPeriodMenu(DayList_->viewport()->mapToGlobal(pos)); });

    // The first weekday and the mode are options to remember too; only the
    // user's changes are told (activated and clicked come from the user).
    connect(DayOfWeek_, &QComboBox::activated, this, [this] { NotifyOptionsChanged(); });
    connect(modeGroup_, &QButtonGroup::buttonClicked, this, [this] { NotifyOptionsChanged(); });
}

bool TfrmReport::PeriodMenuEvent(QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        // A platform that turns the Menu key into a context-menu event of its
        // own would open the menu a second time, at the mouse pointer.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = key->key() == Qt::Key_Menu && mods == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) return false;
    ShowPeriodMenuFromKeyboard();
    return true;
}

void TfrmReport::ShowPeriodMenuFromKeyboard() {
    QPoint at(0, 0);
    const QModelIndex current = DayList_->currentIndex();
    if (current.isValid()) at = DayList_->visualRect(current).bottomLeft();
    ShowPeriodMenu(DayList_->viewport()->mapToGlobal(at));
}

void TfrmReport::ShowPeriodMenu(const QPoint& globalPos) {
    periodMenu_->exec(globalPos);
}

void TfrmReport::SetPeriod(ReportPeriod period) {
    const PeriodTexts& texts = TextsOf(period);
    for (QAction* action : periodGroup_->actions())
        action->setChecked(action->objectName() == QLatin1String(texts.Name));
    if (texts.Period != period_) ApplyPeriod(texts.Period);
}

void TfrmReport::SetAverages(bool on) {
    averagesAction_->setChecked(on);
    if (on != averages_) ApplyAverages(on);
}

void TfrmReport::ApplyPeriod(ReportPeriod period) {
    period_ = period;
    const PeriodTexts& texts = TextsOf(period);
    DayList_->SetColumnCaption(0, QString::fromLatin1(texts.Column));
    DayList_->setAccessibleName(QString::fromLatin1(texts.Action));
    // Positions in a list of other periods mean nothing: no period stays
    // selected, and the table follows the empty selection.
    WeekSelection.fill(false);
    DayOfWeekChange();
    LastWeekIndex = -2;
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::ApplyAverages(bool on) {
    averages_ = on;
    LastWeekIndex = -2;
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::NotifyOptionsChanged() {
    if (OnSettingsChanged) OnSettingsChanged();
}

} // namespace zorvan
