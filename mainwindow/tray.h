#pragma once
// The running record in the desktop's tray, where the desktop offers one:
// its tooltip says what runs and since when, and today so far; its menu
// starts one of the categories used last, stops, and shows the main window.
// Where there is no tray nothing of this is made, and nothing else changes.
#include <QObject>
#include <QString>
#include <QStringList>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "goals/goals.h"
#include "track/running.h"

class QMenu;
class QSystemTrayIcon;

class QWidget;

namespace zorvan {

class OpenDiary;
class Tracking;

class TrayIcon : public QObject {
    Q_OBJECT
  public:
    // How many of the categories used last the menu offers.
    static constexpr int kRecentCategories = 5;

    // Makes the icon when the desktop has a tray; otherwise the object
    // stays empty.
    // Shows tracking's running record and diary's today; window is the
    // main window it brings back.
    TrayIcon(Tracking* tracking, OpenDiary& diary, QWidget* window);

    // The tooltip: "Work since 09:12 (1:23) - report" or "Nothing is
    // running", then "Today: 5:40, value 42.50%" (or "Today: no open day");
    // with goals then "This week: Sport 1:30 of at least 3:00; ...".
    static QString ToolTip(const Diary& diary, const std::optional<RunningRecord>& running,
                           std::time_t now, const Goals& goals = Goals());
    // The categories of the latest records, newest first, each once, at most
    // kRecentCategories.
    static std::vector<std::string> RecentCategories(const TDays& days);

    // Shows the running record as it is now.
    void Update();

  private:
    void FillMenu();
    // Brings the main window back, from the tray or from its menu.
    void ShowMainWindow();

    Tracking* tracker_;
    OpenDiary& diary_;
    QWidget* window_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
};

} // namespace zorvan
