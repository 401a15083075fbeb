#include "mainwindow/progr.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImageReader>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <algorithm>

#include "platform/accessible.h"

// The picture lives in the resources of a static library, whose registration
// the linker drops unless something refers to it.
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(zorvan);
        return true;
    }();
    (void)registered;
}

namespace zorvan {

int TfrmPrg::LoadWaitMs = 500;

namespace {
constexpr int kProgressClientWidth = 312;
constexpr int kProgressClientHeight = 186;
constexpr int kPictureWidth = 300;
constexpr int kPictureHeight = 149;

// Drawn when the JPEG cannot be read (no image plugin): the same title on a
// plain background, so the window never shows an empty hole.
QPixmap PaintedPicture() {
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, kPictureHeight);
    g.setColorAt(0, QColor(28, 52, 92));
    g.setColorAt(1, QColor(12, 24, 48));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(236, 240, 248));
    QFont title = p.font();
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 30, kPictureWidth, 50), Qt::AlignCenter, "Zorvan Calculator");
    QFont version = p.font();
    version.setPixelSize(14);
    version.setBold(false);
    p.setFont(version);
    p.setPen(QColor(170, 190, 220));
    p.drawText(QRect(0, 80, kPictureWidth, 30), Qt::AlignCenter, "v1.1 beta");
    return pixmap;
}
} // namespace

QPixmap TfrmPrg::Picture() {
    RegisterResources();
    QImageReader reader(":/about.jpg");
    const QImage image = reader.read();
    if (image.isNull()) return PaintedPicture();
    return QPixmap::fromImage(image);
}

TfrmPrg::TfrmPrg(bool waitAfterShow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      WaitAfterShow(waitAfterShow) {
    setObjectName("frmPrg");
    setWindowTitle("About Zorvan Calculator");
    platform::AnnounceAsWindow(this, platform::WindowRole::Dialog);
    setFixedSize(kProgressClientWidth, kProgressClientHeight);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(0, 0, kProgressClientWidth, kProgressClientHeight);
    Panel1->setAutoFillBackground(true);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    const QPixmap picture = Picture();
    Image1->setPixmap(picture);
    // The picture sets the label's size.
    Image1->setGeometry(6, 6, picture.width(), picture.height());

    prg = new QProgressBar(Panel1);
    prg->setObjectName("prg");
    prg->setGeometry(6, 162, 300, 16);
    prg->setRange(0, 100);
    prg->setValue(0);
    prg->setTextVisible(false);

    for (QWidget* w :
         {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Image1), static_cast<QWidget*>(prg)})
        w->installEventFilter(this);
}

TfrmPrg::~TfrmPrg() {
    if (modalLoop_) modalLoop_->exit(0);
}

std::unique_ptr<TfrmPrg> TfrmPrg::ForLoading() {
    return std::make_unique<TfrmPrg>(true);
}

std::unique_ptr<TfrmPrg> TfrmPrg::ForSaving() {
    return std::make_unique<TfrmPrg>(false);
}

void TfrmPrg::CenterOnScreen() {
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
}

void TfrmPrg::Begin(int32_t count) {
    // A damaged file may claim a count that does not fit; the bar then simply
    // stays empty.
    prg->setRange(0, std::max(count, 0));
    prg->setValue(0);
    CenterOnScreen();
    show();
    raise();
    // No event loop runs while the file is read or written: paint now.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (WaitAfterShow && LoadWaitMs > 0) QThread::msleep(static_cast<unsigned long>(LoadWaitMs));
}

void TfrmPrg::Step(int32_t done) {
    if (done > prg->maximum()) return;
    prg->setValue(done);
    // The bar repaints itself only from the event loop; a long file is read
    // without one, so push the paint through, but not on every single day.
    const int max = std::max(prg->maximum(), 1);
    const int before = static_cast<int>(static_cast<long long>(done - 1) * 100 / max);
    const int now = static_cast<int>(static_cast<long long>(done) * 100 / max);
    if (now != before) prg->repaint();
}

void TfrmPrg::End() {
    hide();
}

void TfrmPrg::ShowAbout(QWidget* parent) {
    QPointer<TfrmPrg> window = new TfrmPrg(false, parent);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowModality(Qt::ApplicationModal);
    window->CenterOnScreen();
    window->show();
    window->raise();
    window->activateWindow();
    QEventLoop loop;
    window->modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (window) {
        window->modalLoop_ = nullptr;
        window->hide();
        delete window.data();
    }
}

void TfrmPrg::EndModal() {
    // While the window only shows progress, presses change nothing.
    if (modalLoop_) modalLoop_->exit(0);
}

void TfrmPrg::Panel1MouseDown() {
    EndModal();
}

void TfrmPrg::FormMouseUp() {
    EndModal();
}

bool TfrmPrg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Panel1 || watched == Image1 || watched == prg) Panel1MouseDown();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmPrg::mouseReleaseEvent(QMouseEvent* event) {
    FormMouseUp();
    QWidget::mouseReleaseEvent(event);
}

namespace {
bool ClosesAbout(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

void TfrmPrg::keyPressEvent(QKeyEvent* event) {
    // Only a press seen here closes the window on its release: the Enter
    // that chose "About..." in the menu comes up here too.
    if (ClosesAbout(event->key()) && !event->isAutoRepeat()) closeKey_ = event->key();
    QWidget::keyPressEvent(event);
}

void TfrmPrg::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && event->key() == closeKey_) {
        closeKey_ = 0;
        EndModal();
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace zorvan
