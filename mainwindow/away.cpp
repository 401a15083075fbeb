#include "mainwindow/away.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include "diary/opendiary.h"
#include "mainwindow/main.h"
#include "mainwindow/tracking.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace zorvan {

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLoginSession = QStringLiteral("org.freedesktop.login1.Session");

// How often a question waits for another dialog to close first.
constexpr int kWaitForDialogMs = 1000;

} // namespace

AwayWatch::AwayWatch(Tracking* tracking, QWidget* window, const QDBusConnection& session,
                     const QDBusConnection& system)
    : QObject(window), tracking_(tracking), window_(window), system_(system) {
    if (session.isConnected()) {
        // Desktops speak through either name; any sender and any path of
        // them counts (KDE uses /ScreenSaver, others /org/freedesktop/...).
        QDBusConnection bus(session);
        for (const QString& name : {QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("org.gnome.ScreenSaver")})
            listening_ |= bus.connect(QString(), QString(), name, QStringLiteral("ActiveChanged"),
                                      this, SLOT(ScreenSaverChanged(bool)));
    }
    if (system_.isConnected()) {
        listening_ |=
            system_.connect(kLogin, kLoginPath, kLoginManager, QStringLiteral("PrepareForSleep"),
                            this, SLOT(PrepareForSleep(bool)));
        // Only this program's own session: another user's lock on the same
        // machine is not this user going away.
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin, kLoginPath, kLoginManager,
                                                           QStringLiteral("GetSessionByPID"));
        call << static_cast<uint>(::getpid());
        system_.callWithCallback(call, this, SLOT(SessionFound(QDBusMessage)),
                                 SLOT(SessionNotFound()));
    }
}

void AwayWatch::SessionFound(const QDBusMessage& reply) {
    const QList<QVariant> args = reply.arguments();
    if (args.isEmpty()) return;
    const QString path = qvariant_cast<QDBusObjectPath>(args.first()).path();
    if (!path.isEmpty()) ListenToSession(path);
}

void AwayWatch::SessionNotFound() {
    // Started outside a login session (from a terminal of another one, say):
    // the screen saver and sleep still count.
}

void AwayWatch::ListenToSession(const QString& path) {
    sessionPath_ = path;
    system_.connect(kLogin, path, kLoginSession, QStringLiteral("Lock"), this,
                    SLOT(SessionLocked()));
    system_.connect(kLogin, path, kLoginSession, QStringLiteral("Unlock"), this,
                    SLOT(SessionUnlocked()));
}

void AwayWatch::ScreenSaverChanged(bool active) {
    Hear(active ? AwaySignal::Locked : AwaySignal::Unlocked);
}
void AwayWatch::SessionLocked() {
    Hear(AwaySignal::Locked);
}
void AwayWatch::SessionUnlocked() {
    Hear(AwaySignal::Unlocked);
}
void AwayWatch::PrepareForSleep(bool sleeping) {
    Hear(sleeping ? AwaySignal::Sleeping : AwaySignal::Woken);
}

void AwayWatch::Hear(AwaySignal signal) {
    // zorvan-cli may have started or stopped the record meanwhile.
    tracking_->Refresh();
    std::optional<std::time_t> start;
    if (tracking_->Running()) start = StartMoment(tracking_->Record());
    const std::optional<AwaySpan> span = clock_.Hear(signal, tracking_->Now(), start);
    if (!span || asking_) return;
    pending_ = span;
    AskWhenFree();
}

void AwayWatch::AskWhenFree() {
    if (!pending_ || asking_) return;
    // A dialog the user is in the middle of comes first; the question waits
    // until it is closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kWaitForDialogMs, this, &AwayWatch::AskWhenFree);
        return;
    }
    const AwaySpan span = *pending_;
    pending_.reset();
    asking_ = true;
    Ask(span);
    asking_ = false;
    emit Answered();
}

void AwayWatch::Ask(const AwaySpan& span) {
    tracking_->Refresh();
    if (!tracking_->Running()) return;
    const RunningRecord asked = tracking_->Record();
    platform::Message m;
    m.parent = window_;
    m.text = QString::fromStdString(AwayQuestion(span));
    m.caption = kProgramTitle;
    m.icon = platform::Icon::Question;
    m.buttons = platform::Buttons::RetryDiscardCancel;
    // Each answer has its letter, so that the keyboard reaches all three.
    m.retryText = "&" + QString::fromStdString(StopAtText(span));
    m.discardText = QStringLiteral("&Book as...");
    m.cancelText = QStringLiteral("&Keep");
    m.defaultAnswer = platform::Answer::Cancel;
    const platform::Answer answer = platform::ShowMessage(m);
    if (answer == platform::Answer::Cancel) return;
    std::optional<std::string> category;
    if (answer == platform::Answer::Discard) {
        category = ChooseCategory();
        if (!category) return;
    }
    // While the question was up another program may have stopped the record
    // or started another: the answer was about this one only.
    tracking_->Refresh();
    if (!tracking_->Running() || !(tracking_->Record() == asked)) {
        platform::ShowWarning(window_,
                              "The record was stopped or changed by another program "
                              "meanwhile; nothing was done.",
                              kProgramTitle);
        return;
    }
    // The same is looked at again under the diary's lock, as the answer is
    // written.
    if (category)
        tracking_->BookAwayAs(span, *category, asked);
    else
        tracking_->StopAtMoment(span.from, asked);
}

std::optional<std::string> AwayWatch::ChooseCategory() {
    const TArray& categories = tracking_->Document().Categories();
    QDialog dialog(window_);
    dialog.setObjectName("BookAsDialog");
    dialog.setWindowTitle("Book as");
    auto* layout = new QFormLayout(&dialog);
    QComboBox* category = CategoryChoice(&dialog, categories, "BookCategory");
    layout->addRow("&Category:", category);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("BookOk");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("BookCancel");
    buttons->button(QDialogButtonBox::Ok)->setEnabled(categories.Count() > 0);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || category->currentIndex() < 0) return std::nullopt;
    return categories.Get(category->currentIndex())->Name;
}

} // namespace zorvan
