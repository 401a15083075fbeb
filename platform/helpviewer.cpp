#include "platform/helpviewer.h"

#include "data/paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "data/help.h"
#include "platform/accessible.h"
#include "platform/keys.h"
#include "platform/messagebox.h"

namespace platform {

namespace {

QString& PathOverride() {
    static QString path;
    return path;
}

class HelpViewerWindow : public QWidget {
  public:
    HelpViewerWindow() : QWidget(nullptr, Qt::Window) {
        setObjectName("HelpWindow");
        setWindowTitle("Zorvan Calculator Help");
        // Help alone never keeps the program running once its windows close.
        setAttribute(Qt::WA_QuitOnClose, false);
        AnnounceAsWindow(this, WindowRole::Frame);
        // Escape and Ctrl+W close help, as in every help browser; like every
        // key of the program they act when released.
        new KeyUpWatcher(this, [this](QKeyEvent* event, QWidget*) {
            if (event->key() != closeKey_) return;
            closeKey_ = 0;
            close();
        });

        auto* contents = new QPushButton("Contents", this);
        contents->setObjectName("Contents");
        back_ = new QPushButton("Back", this);
        back_->setObjectName("Back");
        back_->setEnabled(false);
        browser_ = new QTextBrowser(this);
        browser_->setObjectName("Topic");
        browser_->setOpenLinks(false);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back_);
        buttons->addStretch(1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addLayout(buttons);
        layout->addWidget(browser_, 1);
        resize(560, 480);

        connect(contents, &QPushButton::clicked, this, [this] { Open(0, true); });
        connect(back_, &QPushButton::clicked, this, [this] { Back(); });
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() == "topic") Open(url.path().toInt(), true);
        });
    }

    // Shows topic context; false (after telling the user) when it cannot.
    bool Open(int context, bool remember) {
        QFile f(HelpFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
            Tell(QString("The help file \"%1\" cannot be opened.")
                     .arg(QDir::toNativeSeparators(HelpFilePath())));
            return false;
        }
        const HelpFile file = ParseHelpFile(f.readAll());
        const auto found = file.find(context);
        if (found == file.end()) {
            Tell(QString("The help file has no topic %1.").arg(context));
            return false;
        }
        if (remember && current_ >= 0 && current_ != context) history_.push_back(current_);
        current_ = context;
        back_->setEnabled(!history_.empty());
        // Qt renders the Markdown itself; links stay with this window.
        browser_->setMarkdown(TopicMarkdown(found->second));
        return true;
    }

    int Current() const { return current_; }

    // The owners that asked for help since the window was last closed.
    std::set<const void*> Owners;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only a press seen here closes help on its release: the release of
        // the Escape that closed a message box lands here as well.
        if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
            if (!event->isAutoRepeat()) closeKey_ = event->key();
            event->accept();
            return;
        }
        closeKey_ = 0;
        QWidget::keyPressEvent(event);
    }

  private:
    void Back() {
        if (history_.empty()) return;
        const int previous = history_.back();
        history_.pop_back();
        Open(previous, false);
    }
    void Tell(const QString& text) {
        ShowError(isVisible() ? this : QApplication::activeWindow(), text, "Help");
    }

    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    std::vector<int> history_;
    int current_ = -1;
    // The key whose press asked to close help, until it is released.
    int closeKey_ = 0;
};

QPointer<HelpViewerWindow>& Window() {
    static QPointer<HelpViewerWindow> window;
    return window;
}

void DeleteWindow() {
    delete Window().data();
}

HelpViewerWindow* EnsureWindow() {
    if (!Window()) {
        Window() = new HelpViewerWindow;
        static bool cleanupRegistered = false;
        if (!cleanupRegistered) {
            // Help has no owner among the windows; it goes with the application.
            qAddPostRoutine(DeleteWindow);
            cleanupRegistered = true;
        }
    }
    return Window();
}

void Request(const void* owner, int32_t context) {
    if (context < 0) {
        HelpViewerWindow* w = Window();
        if (w && w->Owners.count(owner)) {
            w->Owners.clear();
            w->close();
        }
        return;
    }
    const bool existed = Window() != nullptr;
    HelpViewerWindow* w = EnsureWindow();
    // While a modal dialog runs, every other window is blocked; help that
    // belongs to the dialog's window stays usable beside it.
    QWidget* modal = QApplication::activeModalWidget();
    if (w->parentWidget() != modal) {
        const QPoint at = w->pos();
        const bool visible = w->isVisible();
        w->setParent(modal, Qt::Window);
        if (visible) w->move(at);
    }
    if (!w->Open(context, w->isVisible())) {
        if (!existed) delete w;
        return;
    }
    w->Owners.insert(owner);
    if (!w->isVisible()) {
        if (QScreen* s = QApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            w->move(area.right() - w->width() - 24, area.top() + 48);
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

HelpFile ParseHelpFile(const QByteArray& bytes) {
    HelpFile file;
    static const QRegularExpression header(R"(^#\s+(-?\d+)(?:\s+(.*))?$)");
    HelpTopic* topic = nullptr;
    HelpTopic ignored;
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QRegularExpressionMatch m = header.match(line);
        if (m.hasMatch()) {
            const int number = m.captured(1).toInt();
            if (file.count(number)) {
                topic = &ignored; // a repeated number keeps its first topic
                ignored = HelpTopic();
                continue;
            }
            topic = &file[number];
            topic->Context = number;
            topic->Title = m.captured(2).trimmed();
            continue;
        }
        if (!topic) continue; // notes before the first topic
        topic->Body += line;
        topic->Body += '\n';
    }
    for (auto& [number, t] : file) {
        while (t.Body.endsWith("\n\n"))
            t.Body.chop(1);
        while (t.Body.startsWith('\n'))
            t.Body.remove(0, 1);
    }
    return file;
}

QString TopicMarkdown(const HelpTopic& topic) {
    return "# " + topic.Title + "\n\n" + topic.Body;
}

void InstallHelpViewer() {
    zorvan::SetHelpHandler(Request);
}

QWidget* HelpWindow() {
    return Window();
}

QString HelpFilePath() {
    if (!PathOverride().isEmpty()) return PathOverride();
    // Beside the executable, else where an installed program keeps it.
    return QString::fromStdString(zorvan::HelpFilePath());
}

void SetHelpFilePath(const QString& path) {
    PathOverride() = path;
}

} // namespace platform
