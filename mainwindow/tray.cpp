#include "mainwindow/tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>

#include "data/textforms.h"
#include "mainwindow/main.h"
#include "mainwindow/tracking.h"
#include "platform/text.h"
#include "track/track.h"

namespace zorvan {

TrayIcon::TrayIcon(TForm1* form) : QObject(form), form_(form) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = new QSystemTrayIcon(
        form->windowIcon().isNull() ? QApplication::windowIcon() : form->windowIcon(), this);
    menu_ = new QMenu(form);
    menu_->setObjectName("TrayMenu");
    icon_->setContextMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::FillMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger) return;
        form_->showNormal();
        form_->raise();
        form_->activateWindow();
    });
    Update();
    icon_->show();
}

QString TrayIcon::ToolTip(const Diary& diary, const std::optional<RunningRecord>& running,
                          std::time_t now) {
    QString text =
        running ? platform::Decode(RunningLine(*running, now)) : QString("Nothing is running");
    const TodaySoFar today = TodayOf(diary, running, now);
    if (today.days.empty()) return text + "\nToday: no open day";
    const DaySoFar& day = today.days.front();
    return text + "\nToday: " + QString::fromStdString(HoursText(day.minutes)) + ", value " +
           QString::fromStdString(PercentText(day.value));
}

std::vector<std::string> TrayIcon::RecentCategories(const TDays& days) {
    std::vector<std::string> recent;
    for (int32_t d = days.Count() - 1;
         d >= 0 && static_cast<int>(recent.size()) < kRecentCategories; --d) {
        const auto* day = days.At<TTimeArray>(d);
        for (int32_t r = day->Count() - 1; r >= 0; --r) {
            const std::string& name = day->At<TRecord>(r)->Name;
            if (std::find(recent.begin(), recent.end(), name) == recent.end())
                recent.push_back(name);
            if (static_cast<int>(recent.size()) == kRecentCategories) break;
        }
    }
    return recent;
}

void TrayIcon::Update() {
    if (!icon_ || !form_->Tables) return;
    const std::optional<RunningRecord> running =
        form_->Tracker->Running() ? std::optional<RunningRecord>(form_->Tracker->Record())
                                  : std::nullopt;
    icon_->setToolTip(ToolTip(*form_->Tables, running, form_->Tracker->Now()));
}

void TrayIcon::FillMenu() {
    menu_->clear();
    Tracking* tracker = form_->Tracker;
    tracker->Refresh();
    for (const std::string& category : RecentCategories(*form_->DayTable)) {
        QAction* start = menu_->addAction("Start " + platform::Decode(category));
        connect(start, &QAction::triggered, tracker,
                [tracker, category] { tracker->StartCategory(category); });
    }
    menu_->addAction(tracker->Stop);
    menu_->addSeparator();
    QAction* show = menu_->addAction("Show the main window");
    connect(show, &QAction::triggered, this, [this] {
        form_->showNormal();
        form_->raise();
        form_->activateWindow();
    });
}

} // namespace zorvan
