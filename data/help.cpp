/*
 * Holds one program-wide handler and forwards help requests to it.
 */
#include "data/help.h"

namespace zorvan {

namespace {
HelpHandler& Handler() {
    // Built on first use, so even static initializers can set it.
    static HelpHandler handler;
    return handler;
}
} // namespace

void SetHelpHandler(HelpHandler handler) {
    Handler() = std::move(handler);
}

void ShowHelp(const void* window, int32_t context) {
    if (Handler()) Handler()(window, context);
}

} // namespace zorvan
