#include "cli/chart_png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/stdout.h"
#include "painting/chart.h"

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

// Writes bytes to the file at path and closes it, every step checked. A
// regular file is flushed to disk, where a full disk may only then show, and
// removed when it was not written whole: a cut picture is worse than none.
// Anything else the user names (a device, a pipe) is only written to.
bool WriteWholeFile(const std::string& path, const QByteArray& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    int failure = WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (failure == 0 && regular && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return true;
    if (regular) ::unlink(path.c_str());
    error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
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
    // Formed in memory first: Qt's own writing of a file does not tell of
    // every failed write.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = "cannot form the picture for " + path;
        return false;
    }
    return WriteWholeFile(path, png, error);
}

} // namespace zorvan
