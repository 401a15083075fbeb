/*
 * Builds the tray icon, its tooltip and its menu from the running record and the diary. The
 * tooltip is text computed at each Update, while the menu is rebuilt each time it is about to
 * open. Menu choices go back to the tracker, which does the starting and stopping; nothing here
 * changes a record itself. Without a tray the icon pointer stays null, and Update then does
 * nothing.
 */
#include "mainwindow/tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>

#include "data/textforms.h"
#include "goals/progress.h"
#include "diary/opendiary.h"
#include "mainwindow/tracking.h"
#include "platform/text.h"
#include "track/track.h"

namespace zorvan {

namespace {

// A clock face: the program ships no bitmap icon of its own, and the
// desktop's icon is a picture the tray may not be able to read.
QIcon ClockPicture() {
    QPixmap picture(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x4a, 0x87), 3));
    painter.setBrush(Qt::white);
    // The centre is 2.5 + 27 / 2 = 16, where both hands start; the 3 wide pen reaches from 1 to 31
    // and so stays inside the 32 pixels.
    painter.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    painter.drawLine(QPointF(16, 16), QPointF(16, 8));
    painter.drawLine(QPointF(16, 16), QPointF(22, 19));
    return QIcon(picture);
}

} // namespace

TrayIcon::TrayIcon(Tracking* tracking, OpenDiary& diary, QWidget* window)
    : QObject(window), tracker_(tracking), diary_(diary), window_(window) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = new QSystemTrayIcon(ClockPicture(), this);
    // The window is the parent because setContextMenu does not take ownership of the menu.
    menu_ = new QMenu(window);
    menu_->setObjectName("TrayMenu");
    icon_->setContextMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::FillMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) ShowMainWindow();
    });
    Update();
    icon_->show();
}

QString TrayIcon::ToolTip(const Diary& diary, const std::optional<RunningRecord>& running,
                          std::time_t now, const Goals& goals) {
    QString text =
        running ? platform::Decode(RunningLine(*running, now)) : QString("Nothing is running");
    const TodaySoFar today = TodayOf(diary, running, now);
    if (today.days.empty()) {
        text += "\nToday: no open day";
    } else {
        const DaySoFar& day = today.days.front();
        text += "\nToday: " + QString::fromStdString(HoursText(day.minutes)) + ", value " +
                QString::fromStdString(PercentText(day.value));
    }
    // Without goals the tip ends here, as it always did.
    if (goals.Empty()) return text;
    return text + "\nThis week: " +
           platform::Decode(WeekSoFarText(goals, WeekOf(diary, running, now, kGoalsFirstWeekday),
                                          diary.categories, diary.compounds));
}

std::vector<std::string> TrayIcon::RecentCategories(const TDays& days) {
    std::vector<std::string> recent;
    // Walks backwards from the last record of the last day. With A, B, A on the last day and C on
    // the day before, the result is A, B, C.
    for (int32_t d = days.Count() - 1;
         d >= 0 && static_cast<int>(recent.size()) < kRecentCategories; --d) {
        const auto* day = days.At<TTimeArray>(d);
        for (int32_t r = day->Count() - 1; r >= 0; --r) {
            const std::string& name = day->At<TRecord>(r)->Name;
            if (std::find(recent.begin(), recent.end(), name) == recent.end())
                recent.push_back(name);
            // This leaves only the inner loop; the size check in the outer loop's condition then
            // ends the walk.
            if (static_cast<int>(recent.size()) == kRecentCategories) break;
        }
    }
    return recent;
}

void TrayIcon::Update() {
    if (!icon_) return;
    const std::optional<RunningRecord> running =
        tracker_->Running() ? std::optional<RunningRecord>(tracker_->Record())
                                  : std::nullopt;
    // The goals file is small and read at each update, so that goals set
    // by zorvan-cli or the reports window show at once.
    icon_->setToolTip(ToolTip(diary_.Tables(), running, tracker_->Now(),
                              ReadGoals(diary_.FilePath()).Found));
}

void TrayIcon::FillMenu() {
    // Deletes the actions the menu owns, such as the Start entries; the tracker's Stop action is
    // only taken out, so it can be added again below.
    menu_->clear();
    Tracking* tracker = tracker_;
    // Must come before Running and Record are read, or the menu could be built from an outdated
    // record.
    tracker->Refresh();
    // A running category still uses up one of the five places, so the menu then offers four.
    for (const std::string& category : RecentCategories(diary_.Days())) {
        // What runs already is stopped below, not started again.
        if (tracker->Running() && category == tracker->Record().category) continue;
        QAction* start = menu_->addAction("Start " + platform::Decode(category));
        // The category is captured by value, since the list it comes from is gone when the entry
        // is clicked.
        connect(start, &QAction::triggered, tracker,
                [tracker, category] { tracker->StartCategory(category); });
    }
    menu_->addAction(tracker->Stop);
    menu_->addSeparator();
    QAction* show = menu_->addAction("Show the main window");
    connect(show, &QAction::triggered, this, &TrayIcon::ShowMainWindow);
}

void TrayIcon::ShowMainWindow() {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

} // namespace zorvan
