#include "track/away.h"

#include <algorithm>

#include "data/textforms.h"

namespace zorvan {

std::optional<AwaySpan> AwayClock::Hear(AwaySignal signal, std::time_t at,
                                        std::optional<std::time_t> runningStart) {
    switch (signal) {
    case AwaySignal::Locked:
        locked_ = true;
        break;
    case AwaySignal::Unlocked:
        locked_ = false;
        break;
    case AwaySignal::Sleeping:
        asleep_ = true;
        break;
    case AwaySignal::Woken:
        asleep_ = false;
        break;
    }
    if (locked_ || asleep_) {
        if (!since_) since_ = at;
        return std::nullopt;
    }
    if (!since_) return std::nullopt;
    const std::time_t since = *since_;
    since_.reset();
    if (!runningStart) return std::nullopt;
    // A record started while the user was away (from the shell, say) is
    // asked about from its start only.
    const AwaySpan span{std::max(since, *runningStart), at};
    if (span.to - span.from < minimum_) return std::nullopt;
    return span;
}

namespace {

// "12:10", or "15.12.26 23:50" when the span passes midnight.
std::string MomentText(std::time_t moment, bool withDate) {
    const LocalMoment local = LocalMomentOf(moment);
    return (withDate ? FormatDate(local.date) + " " : std::string()) + ClockText(local.minute);
}

bool OneDate(const AwaySpan& span) {
    return LocalMomentOf(span.from).date == LocalMomentOf(span.to).date;
}

} // namespace

std::string AwayQuestion(const AwaySpan& span) {
    const bool dates = !OneDate(span);
    return "You were away from " + MomentText(span.from, dates) + " to " +
           MomentText(span.to, dates) + ".";
}

std::string StopAtText(const AwaySpan& span) {
    return "Stop at " + MomentText(span.from, !OneDate(span));
}

Booked BookAway(const RunningRecord& running, const AwaySpan& span, const std::string& category) {
    Booked booked;
    const Stopped before = StopRecord(running, span.from);
    if (!before.Ok) {
        booked.Message = before.Message;
        return booked;
    }
    const Stopped away = StopRecord(StartRecord(span.from, category, std::string()), span.to);
    if (!away.Ok) {
        booked.Message = away.Message;
        return booked;
    }
    // A record that had run no whole minute before the user left leaves
    // nothing behind; the time away is what the day gets.
    if (before.Minutes > 0) booked.Records = before.Records;
    booked.Records.insert(booked.Records.end(), away.Records.begin(), away.Records.end());
    booked.Next = StartRecord(span.to, running.category, running.comment);
    booked.Ok = true;
    return booked;
}

} // namespace zorvan
