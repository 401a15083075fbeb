#pragma once
// Requests that a window posts to itself, to be handled after the event that
// is being handled now has finished.
#include <QCoreApplication>
#include <QEvent>

namespace platform {

class RequestEvent : public QEvent {
  public:
    static QEvent::Type EventType();
    explicit RequestEvent(int request) : QEvent(EventType()), Request(request) {}
    const int Request;
};

// Posts request to target's event queue; target receives a RequestEvent in
// its event() (or customEvent()) once control is back in the event loop.
inline void PostRequest(QObject* target, int request) {
    QCoreApplication::postEvent(target, new RequestEvent(request));
}

} // namespace platform
