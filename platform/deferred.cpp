/*
 * Reserves one Qt event type for RequestEvent on first use.
 */
#include "platform/deferred.h"

namespace platform {

QEvent::Type RequestEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace platform
