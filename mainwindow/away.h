#pragma once
// Listens on the desktop's buses for the user going away while a record
// runs: the screen saver (org.freedesktop.ScreenSaver and
// org.gnome.ScreenSaver, ActiveChanged), the login session (logind's Lock
// and Unlock of this program's session) and sleep (logind's
// PrepareForSleep). Back after long enough, the user is asked once what the
// time away was: "Keep" lets the record run on, "Stop at 12:10" stops it when
// the user left, "Book as..." writes the time away as a record of a category
// the user chooses and lets the record go on after it. Without a bus nothing
// of this runs.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "track/away.h"

class QDBusMessage;

class QWidget;

namespace zorvan {

class Tracking;

class AwayWatch : public QObject {
    Q_OBJECT
  public:
    // session: where the screen saver speaks; system: where logind does.
    // Either may be a connection that is not connected.
    AwayWatch(Tracking* tracking, QWidget* window, const QDBusConnection& session,
              const QDBusConnection& system);

    // How long an absence must last before it is asked about.
    void SetMinimumSeconds(std::time_t seconds) { clock_ = AwayClock(seconds); }
    // Whether the user is away now, as far as the buses told.
    bool Away() const { return clock_.Away(); }
    // Whether any bus is listened to.
    bool Listening() const { return listening_; }
    // The logind session whose locks count, once it is known.
    QString SessionPath() const { return sessionPath_; }

  signals:
    // A question was answered (for tests and the tray).
    void Answered();

  private slots:
    void ScreenSaverChanged(bool active);
    void SessionLocked();
    void SessionUnlocked();
    void PrepareForSleep(bool sleeping);
    void SessionFound(const QDBusMessage& reply);
    void SessionNotFound();

  private:
    void Hear(AwaySignal signal);
    // Asks about pending_ once no other dialog is open.
    void AskWhenFree();
    void Ask(const AwaySpan& span);
    // The category to book the time away as: the Book as dialog. Empty
    // when the user cancels.
    std::optional<std::string> ChooseCategory();
    void ListenToSession(const QString& path);

    Tracking* tracking_;
    QWidget* window_;
    QDBusConnection system_;
    AwayClock clock_;
    std::optional<AwaySpan> pending_;
    bool asking_ = false;
    bool listening_ = false;
    QString sessionPath_;
};

} // namespace zorvan
