#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// A settings file is a few hundred bytes; anything much larger is not one,
// and is not read into memory to find that out.
constexpr qint64 kMaxFileSize = 64 * 1024;
// Far beyond any screen, so that a damaged number cannot make a window of
// absurd size or overflow the arithmetic on it.
constexpr int kMaxCoordinate = 1'000'000;
constexpr int kMaxExtent = 100'000;
// How much of a window's width must lie on a screen for its title bar to be
// grabbed, and how far below the screen's top edge its top must lie at most.
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 30;

const QString kFirstDay = QStringLiteral("Reports/FirstDay");
const QString kMode = QStringLiteral("Reports/Mode");
const QString kPeriod = QStringLiteral("Reports/Period");
const QString kAverages = QStringLiteral("Reports/Averages");
const QString kMainWindow = QStringLiteral("MainWindow/");
const QString kReportsWindow = QStringLiteral("ReportsWindow/");
const QString kTime = QStringLiteral("Time");
const QString kPercentage = QStringLiteral("Percentage");

std::optional<int> IntValue(const QMap<QString, QVariant>& values, const QString& key, int low,
                            int high) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    bool ok = false;
    // Read as text: a number with anything after it is no number here.
    const int value = found->toString().trimmed().toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// Only "true" and "false": QVariant would take any other text as true.
std::optional<bool> BoolValue(const QMap<QString, QVariant>& values, const QString& key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    const QString text = found->toString().trimmed();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

WindowPlace PlaceFromValues(const QMap<QString, QVariant>& values, const QString& group) {
    WindowPlace place;
    const auto x = IntValue(values, group + "X", -kMaxCoordinate, kMaxCoordinate);
    const auto y = IntValue(values, group + "Y", -kMaxCoordinate, kMaxCoordinate);
    const auto width = IntValue(values, group + "Width", 1, kMaxExtent);
    const auto height = IntValue(values, group + "Height", 1, kMaxExtent);
    // A geometry is taken whole or not at all.
    if (x && y && width && height) place.Geometry = QRect(*x, *y, *width, *height);
    place.Maximized = BoolValue(values, group + "Maximized").value_or(false);
    return place;
}

void PlaceValues(const WindowPlace& place, const QString& group, QMap<QString, QVariant>& values) {
    if (!place.Geometry.isEmpty()) {
        values[group + "X"] = place.Geometry.x();
        values[group + "Y"] = place.Geometry.y();
        values[group + "Width"] = place.Geometry.width();
        values[group + "Height"] = place.Geometry.height();
    }
    values[group + "Maximized"] = place.Maximized;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

bool WindowSettings::operator==(const WindowSettings& o) const {
    return FirstDay == o.FirstDay && Percentage == o.Percentage && Period == o.Period &&
           Averages == o.Averages && MainWindow == o.MainWindow && ReportsWindow == o.ReportsWindow;
}

QString WindowSettings::DefaultPath() {
    // Qt's generic configuration folder is XDG_CONFIG_HOME when that is set,
    // else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zorvan/zorvan.conf");
}

WindowSettings SettingsFromValues(const QMap<QString, QVariant>& values) {
    const WindowSettings defaults;
    WindowSettings settings;
    settings.FirstDay = IntValue(values, kFirstDay, 0, 6).value_or(defaults.FirstDay);
    const QString mode = values.value(kMode).toString().trimmed();
    settings.Percentage = mode == kPercentage ? true : mode == kTime ? false : defaults.Percentage;
    settings.Period = IntValue(values, kPeriod, 0, 2).value_or(defaults.Period);
    settings.Averages = BoolValue(values, kAverages).value_or(defaults.Averages);
    settings.MainWindow = PlaceFromValues(values, kMainWindow);
    settings.ReportsWindow = PlaceFromValues(values, kReportsWindow);
    return settings;
}

QMap<QString, QVariant> SettingsValues(const WindowSettings& settings) {
    QMap<QString, QVariant> values;
    values[kFirstDay] = settings.FirstDay;
    values[kMode] = settings.Percentage ? kPercentage : kTime;
    values[kPeriod] = settings.Period;
    values[kAverages] = BoolText(settings.Averages);
    PlaceValues(settings.MainWindow, kMainWindow, values);
    PlaceValues(settings.ReportsWindow, kReportsWindow, values);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it->typeId() == QMetaType::Bool) *it = BoolText(it->toBool());
    return values;
}

WindowSettings WindowSettings::Load(const QString& path) {
    // Only a regular file of a settings file's size is read: a FIFO in its
    // place would block the start for ever, a huge file would be read whole.
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile() || !file.isReadable() || file.size() > kMaxFileSize)
        return WindowSettings();
    QSettings stored(path, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : stored.allKeys())
        values[key] = stored.value(key);
    if (stored.status() != QSettings::NoError) return WindowSettings();
    return SettingsFromValues(values);
}

bool WindowSettings::Save(const QString& path) const {
    // Something other than a file in the settings' place is left alone.
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) return false;
    if (!QDir().mkpath(file.absolutePath())) return false;
    // The settings are written to a file of their own and renamed over the
    // old one: whatever the old one held (garbage, keys of no use) goes, and
    // an end in the middle leaves either the old file or the new one.
    QTemporaryFile temporary(file.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) return false;
    temporary.close();
    {
        QSettings stored(temporary.fileName(), QSettings::IniFormat);
        const QMap<QString, QVariant> values = SettingsValues(*this);
        for (auto it = values.begin(); it != values.end(); ++it)
            stored.setValue(it.key(), *it);
        stored.sync();
        if (stored.status() != QSettings::NoError) return false;
    }
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(file.absoluteFilePath()).constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

std::optional<QRect> VisiblePlace(const QRect& remembered, QSize smallest,
                                  const QList<QRect>& screens) {
    if (remembered.isEmpty()) return std::nullopt;
    for (const QRect& area : screens) {
        if (area.isEmpty()) continue;
        const int top = remembered.top();
        if (top < area.top() || top > area.bottom() - kGrabHeight) continue;
        const int shared =
            std::min(remembered.right(), area.right()) - std::max(remembered.left(), area.left());
        if (shared + 1 < std::min(kGrabWidth, remembered.width())) continue;
        QSize size = remembered.size().boundedTo(area.size()).expandedTo(smallest);
        return QRect(remembered.topLeft(), size);
    }
    return std::nullopt;
}

std::optional<QPoint> BesidePlace(const QRect& beside, QSize size, const QRect& area) {
    // The same height as the other window, moved up as far as needed to fit.
    const int y = std::max(area.top(), std::min(beside.top(), area.bottom() + 1 - size.height()));
    if (beside.right() + 1 + size.width() <= area.right() + 1) return QPoint(beside.right() + 1, y);
    if (beside.left() - size.width() >= area.left()) return QPoint(beside.left() - size.width(), y);
    return std::nullopt;
}

WindowPlace PlaceOf(const QWidget* window) {
    WindowPlace place;
    // The normal geometry is where a maximised window goes back to.
    place.Geometry = window->normalGeometry();
    if (place.Geometry.isEmpty()) place.Geometry = window->geometry();
    place.Maximized = window->isMaximized();
    return place;
}

bool RestorePlace(QWidget* window, const WindowPlace& place) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const std::optional<QRect> geometry =
        VisiblePlace(place.Geometry, window->minimumSize(), screens);
    if (geometry) window->setGeometry(*geometry);
    // The normal geometry is noted when the state changes: the place is set first.
    if (place.Maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return geometry.has_value();
}

} // namespace platform
