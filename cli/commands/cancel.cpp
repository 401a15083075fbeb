// cancel: the running record removed without being booked, for a record
// that was started by mistake or that cannot be stopped (a start in the
// future, a category the table lacks, a file that is no running record).
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/textforms.h"

namespace zorvan {

int RunCancelCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    const std::string nothing = "nothing was cancelled";
    RunningTransaction change(line.data);
    if (!change.Begin(context.settings.waitMs)) {
        err << "zorvan-cli: cannot cancel the running record of " << line.data << ": "
            << change.Error() << "; " << nothing << "\n";
        return 1;
    }
    if (!change.Settled().empty()) err << "zorvan-cli: note: " << change.Settled() << "\n";
    const RunningState& state = change.Running();
    if (state.Status == RunningState::Status::None) {
        err << "zorvan-cli: nothing is running\n";
        return 3;
    }
    // What it held is shown before it goes, its texts escaped: the file may
    // have come from another machine, and its bytes go to a terminal.
    std::string held;
    if (state.Status == RunningState::Status::Running) {
        const RunningRecord& r = state.Record;
        held = EscapedText(r.category) + " since " + IsoDate(r.date) + " " + ClockText(r.start);
        if (!r.comment.empty()) held += " - " + EscapedText(r.comment);
    } else {
        held = "a file that is no running record (" + EscapedText(state.Message) + ")";
    }
    if (!change.SetRunning(std::nullopt)) {
        err << "zorvan-cli: cannot remove the running record: " << EscapedText(change.Error())
            << "; " << nothing << "\n";
        return 1;
    }
    context.out << "cancelled: " << held << "\n";
    return 0;
}

} // namespace zorvan
