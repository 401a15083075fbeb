#pragma once
// Time away from the computer while a record runs: the screen locked, the
// session locked or the machine asleep. What the desktop says is heard here
// in order, and when the user is back after long enough, the span is handed
// out once to be asked about. What can be done with the answer (stop the
// record when the user left, or book the time away as a record of its own)
// is worked out here too; the window only asks and writes.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "track/running.h"
#include "track/track.h"

namespace zorvan {

// How long an absence must last before it is asked about.
constexpr std::time_t kDefaultAwaySeconds = 5 * 60;

enum class AwaySignal {
    Locked,   // the screen saver came on, or the session was locked
    Unlocked, // the screen saver went off, or the session was unlocked
    Sleeping, // the machine is about to sleep
    Woken,    // the machine woke up
};

struct AwaySpan {
    std::time_t from = 0;
    std::time_t to = 0;
    friend bool operator==(const AwaySpan& a, const AwaySpan& b) {
        return a.from == b.from && a.to == b.to;
    }
};

// Away from the first lock or sleep until the screen is unlocked and the
// machine awake again; several desktops may report one lock twice (the
// screen saver and the session), which counts once.
class AwayClock {
  public:
    explicit AwayClock(std::time_t minimumSeconds = kDefaultAwaySeconds)
        : minimum_(minimumSeconds) {}

    // Hears one signal at `at`. When the user is back and was away at least
    // the minimum while a record ran (runningStart: its start, empty when
    // nothing runs), the span to ask about, beginning no earlier than the
    // record.
    std::optional<AwaySpan> Hear(AwaySignal signal, std::time_t at,
                                 std::optional<std::time_t> runningStart);
    bool Away() const { return since_.has_value(); }

  private:
    std::time_t minimum_;
    bool locked_ = false;
    bool asleep_ = false;
    std::optional<std::time_t> since_;
};

// "You were away from 12:10 to 12:55." (with the dates when the span passes
// midnight).
std::string AwayQuestion(const AwaySpan& span);
// "Stop at 12:10".
std::string StopAtText(const AwaySpan& span);

// The time away booked as a record of category: the running record up to
// the moment the user left, the time away, each cut at local midnights, and
// the running record going on from the moment the user came back.
struct Booked {
    bool Ok = false;
    std::string Message;
    std::vector<DatedRecord> Records;
    RunningRecord Next;
};
Booked BookAway(const RunningRecord& running, const AwaySpan& span, const std::string& category);

} // namespace zorvan
