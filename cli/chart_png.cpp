#include "cli/chart_png.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "reports/paint_chart.h"

namespace zorvan {

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's notes on its own set-up (no XDG_RUNTIME_DIR under cron, say) mean
// nothing to someone who asked for a picture; what goes wrong with the
// picture is said by the command itself. Only Qt's errors pass.
void ErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool WriteChartPng(const ChartInput& input, const std::string& path, std::string& error) {
    // Fonts need a GUI application; drawing into a picture needs no screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    previousHandler = qInstallMessageHandler(ErrorsOnly);
    struct Restore {
        ~Restore() { qInstallMessageHandler(previousHandler); }
    } restore;
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "zorvan-cli";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QFont font = ChartFont();
    QtFontMetrics metrics(font);
    QImage image = PaintChart(ComputeChart(input, metrics), font);
    if (!image.save(QString::fromStdString(path), "PNG")) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace zorvan
