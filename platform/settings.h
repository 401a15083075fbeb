#pragma once
// What the windows remember between runs: the reports window's options and
// where the user left both windows. They live in the user's configuration
// folder (~/.config/zorvan/zorvan.conf, or under XDG_CONFIG_HOME), never in
// the diary: they belong to the user of this computer, not to the diary,
// which may be shared. A file that is missing, cannot be read or holds
// nonsense gives the defaults, without a word: nothing in it is worth an
// error message.
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace platform {

// Where a window was, as Qt places it: its normal (not maximised) geometry,
// frame excluded, and whether it was maximised. An empty geometry means none
// is known.
struct WindowPlace {
    QRect Geometry;
    bool Maximized = false;
    bool operator==(const WindowPlace& o) const {
        return Geometry == o.Geometry && Maximized == o.Maximized;
    }
};

struct WindowSettings {
    // The reports window's first day of the week, as its list names them
    // (0 is Sunday, 6 Saturday); Monday unless the user chose another.
    int FirstDay = 1;
    // Time (false) or Percentage.
    bool Percentage = false;
    // The periods of the report: 0 weeks, 1 months, 2 years.
    int Period = 0;
    // Whether the report shows averages.
    bool Averages = false;
    WindowPlace MainWindow;
    WindowPlace ReportsWindow;

    bool operator==(const WindowSettings& o) const;

    // ~/.config/zorvan/zorvan.conf, or zorvan/zorvan.conf under XDG_CONFIG_HOME.
    static QString DefaultPath();
    // The settings in the file at path; the defaults for every value that is
    // missing or out of range, and for all of them when the file is not a
    // readable settings file.
    static WindowSettings Load(const QString& path = DefaultPath());
    // Writes every value to the file at path (its folder made when missing);
    // false when it could not be written.
    bool Save(const QString& path = DefaultPath()) const;
};

// The settings file's keys and values as QSettings reads them, and back.
// FromValues is the one place that decides which values are taken.
WindowSettings SettingsFromValues(const QMap<QString, QVariant>& values);
QMap<QString, QVariant> SettingsValues(const WindowSettings& settings);

// Where a window of the given smallest size may go back to on screens whose
// available areas are given: the remembered geometry when its top edge, where
// the title bar is, lies on one of them with enough of its width to grab it;
// made no smaller than the smallest size and no larger than that screen.
// Nothing when no screen shows it.
std::optional<QRect> VisiblePlace(const QRect& remembered, QSize smallest,
                                  const QList<QRect>& screens);

// Where a window of frame size goes beside a window whose frame is beside
// within the available area: to its right, else to its left, at the same
// height as far as the area allows. Nothing when neither side has room.
std::optional<QPoint> BesidePlace(const QRect& beside, QSize size, const QRect& area);

// A top-level window's place now.
WindowPlace PlaceOf(const QWidget* window);
// Puts a window that is not shown yet where place says, when that is on one
// of the screens; the maximised state is taken either way. True when its
// geometry was restored.
bool RestorePlace(QWidget* window, const WindowPlace& place);

} // namespace platform
