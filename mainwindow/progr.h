#pragma once
// The about and progress window: the program's picture with a progress bar
// under it. It shows how far the day table has got while the data file is
// read or written, and it is the about window, which a mouse press, Escape
// or Enter closes.
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <memory>

#include "data/stream.h"

class QEventLoop;

namespace zorvan {

class TfrmPrg : public QWidget, public ProgressSink {
    Q_OBJECT
  public:
    // waitAfterShow: pause for LoadWaitMs once the window is first shown, so
    // that the picture can be seen while a short diary loads.
    explicit TfrmPrg(bool waitAfterShow = false, QWidget* parent = nullptr);
    ~TfrmPrg() override;

    // ProgressSink. Begin shows the window without modality with an empty
    // bar of range 0..count and paints it at once; Step moves the bar; End
    // hides the window.
    void Begin(int32_t count) override;
    void Step(int32_t done) override;
    void End() override;

    // The window for reading the data file (waits after showing) and for
    // writing it (no wait). The caller owns them, so End only hides them and
    // a repeated save may use the same window again.
    static std::unique_ptr<TfrmPrg> ForLoading();
    static std::unique_ptr<TfrmPrg> ForSaving();

    // The about window: shown modally with an empty bar until a mouse button
    // is pressed on it; released afterwards.
    static void ShowAbout(QWidget* parent);

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QProgressBar* prg = nullptr;

    bool WaitAfterShow = false;
    // How long the loading window stays before the first day is read.
    static int LoadWaitMs;

    // The picture: the stored JPEG, or a painted stand-in when it cannot be
    // decoded.
    static QPixmap Picture();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The about window also closes with Escape and Enter, when released.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void Panel1MouseDown();
    void FormMouseUp();
    void EndModal();
    void CenterOnScreen();

    QEventLoop* modalLoop_ = nullptr;
    // The key whose press asks to close the about window, until released.
    int closeKey_ = 0;
};

} // namespace zorvan
