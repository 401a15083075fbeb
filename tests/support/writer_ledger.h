#pragma once
// What the writers of a shared diary reported done, and the check of a diary
// against it: every reported change is in it, and nothing is in it twice.
//
// Every record a writer makes carries a comment of its own ("A0-17"), so a
// record is found by its comment, and two records of one comment are one
// change booked twice. Two of them that differ (a running record stopped on
// both machines, both versions kept by a merge without a common base) are
// "versions": shown to the user in an open day, they count no time twice;
// in a closed day, or on two dates, they do.
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/datafile.h"
#include "data/textforms.h"

namespace zorvan::testsupport {

struct Change {
    enum class Kind { Added, Started, Stopped, WindowDay };
    Kind kind = Kind::Added;
    std::string comment; // Added, Started, WindowDay
    double date = 0;     // Added, WindowDay
    std::string category;
    int32_t start = 0, end = 0; // Added: both; Started: start; Stopped: both
    std::string line;           // what the writer printed or did
};

// The line of a command's output that begins with prefix (the last such).
inline std::string LineOf(const std::string& out, const std::string& prefix) {
    std::istringstream lines(out);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0) found = line;
    return found;
}

// "started: Work at 01:02": the start, or -1.
inline int32_t StartedAt(const std::string& line) {
    const size_t at = line.rfind(" at ");
    if (at == std::string::npos) return -1;
    return ReadTime(line.substr(at + 4, 5)).value_or(-1);
}

// "stopped: Work 01:02 .. 01:04 (0:02) into 2026-12-16": category, start and
// end, or false.
inline bool ReadStopped(const std::string& line, Change& change) {
    const std::string head = "stopped: ";
    const size_t dots = line.find(" .. ");
    if (line.compare(0, head.size(), head) != 0 || dots == std::string::npos ||
        dots < head.size() + 6)
        return false;
    const auto start = ReadTime(line.substr(dots - 5, 5));
    const auto end = ReadTime(line.substr(dots + 4, 5));
    if (!start || !end) return false;
    change.kind = Change::Kind::Stopped;
    change.category = line.substr(head.size(), dots - 5 - 1 - head.size());
    change.start = *start;
    change.end = *end;
    change.line = line;
    return true;
}

// "nothing to stop: Work since 01:02 lasted 0 minutes; no record was
// written": the category and start of a record stopped in the minute it
// started, which is booked nowhere; or false.
inline bool ReadNothingStopped(const std::string& line, std::string& category, int32_t& start) {
    const std::string head = "nothing to stop: ";
    const size_t since = line.find(" since ");
    if (line.compare(0, head.size(), head) != 0 || since == std::string::npos) return false;
    const auto at = ReadTime(line.substr(since + 7, 5));
    if (!at) return false;
    category = line.substr(head.size(), since - head.size());
    start = *at;
    return true;
}

class Ledger {
  public:
    // The records started of category at start went unbooked (a stop in
    // their own minute): they may be in the diary or not (another machine's
    // start of the same minute), so they count as unsure.
    // The machines run side by side: the stop may be told before its start
    // is, and a start told later is taken for unsure as well.
    void Vanished(const std::string& category, int32_t start) {
        std::lock_guard<std::mutex> guard(mutex_);
        vanished_.insert({category, start});
        for (auto it = done_.begin(); it != done_.end();) {
            if (it->kind == Change::Kind::Started && it->category == category &&
                it->start == start) {
                unsure_.insert(it->comment);
                it = done_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Done(const Change& change) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (change.kind == Change::Kind::Started &&
            vanished_.count({change.category, change.start})) {
            unsure_.insert(change.comment);
            return;
        }
        done_.push_back(change);
    }
    // A change whose writer was killed: it may be there or not.
    void Unsure(const std::string& comment) {
        std::lock_guard<std::mutex> guard(mutex_);
        unsure_.insert(comment);
    }
    std::vector<Change> DoneChanges() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return done_;
    }
    std::set<std::string> UnsureComments() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return unsure_;
    }

  private:
    mutable std::mutex mutex_;
    std::set<std::pair<std::string, int32_t>> vanished_;
    std::vector<Change> done_;
    std::set<std::string> unsure_;
};

struct Findings {
    int reported = 0;                // changes reported done
    int lost = 0;                    // reported done and not in the diary
    int doubled = 0;                 // a record twice in a date, or counted twice
    int versions = 0;                // two versions of one record in an open day
    int strangers = 0;               // records no writer made
    std::vector<Change> lostChanges; // the reported changes that are missing
    std::vector<std::string> notes;  // what was doubled or made up, for the message
};

namespace ledger_detail {
struct Seen {
    double date;
    int day;
    bool closed;
    std::string category;
    int32_t start, end;
};
} // namespace ledger_detail

// Where each comment's records are in a diary.
using CommentRecords = std::map<std::string, std::vector<ledger_detail::Seen>>;
// The dates of the days of each name.
using DayNameDates = std::multimap<std::string, double>;

inline CommentRecords RecordsByComment(const Diary& diary) {
    CommentRecords seen;
    for (int32_t d = 0; d < diary.days.Count(); ++d) {
        const auto* day = diary.days.At<TTimeArray>(d);
        for (int32_t r = 0; r < day->Count(); ++r) {
            const auto* record = day->At<TRecord>(r);
            seen[record->Comment].push_back(
                {day->Date, d, day->Closed, record->Name, record->Start, record->Stop});
        }
    }
    return seen;
}

// Whether a diary holds a reported change (as Check counts it).
inline bool Holds(const CommentRecords& seen, const DayNameDates& dayNames, const Change& change) {
    switch (change.kind) {
    case Change::Kind::Added: {
        auto it = seen.find(change.comment);
        if (it == seen.end()) return false;
        for (const auto& s : it->second)
            if (s.date == change.date && s.category == change.category && s.start == change.start &&
                s.end == change.end)
                return true;
        return false;
    }
    case Change::Kind::Started: {
        auto it = seen.find(change.comment);
        if (it == seen.end()) return false;
        for (const auto& s : it->second)
            if (s.category == change.category && s.start == change.start) return true;
        return false;
    }
    case Change::Kind::Stopped:
        // The comment is not printed; a record of the category and start
        // that ends no earlier (two machines' stops keep the later end).
        for (const auto& [comment, list] : seen)
            for (const auto& s : list)
                if (s.category == change.category && s.start == change.start && s.end >= change.end)
                    return true;
        return false;
    case Change::Kind::WindowDay: {
        auto range = dayNames.equal_range(change.comment);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == change.date) return true;
        return false;
    }
    }
    return false;
}

inline DayNameDates DayNames(const Diary& diary) {
    DayNameDates names;
    for (int32_t d = 0; d < diary.days.Count(); ++d) {
        const auto* day = diary.days.At<TTimeArray>(d);
        if (!day->Name.empty()) names.emplace(day->Name, day->Date);
    }
    return names;
}

inline Findings Check(const Diary& diary, const std::vector<Change>& done,
                      const std::set<std::string>& unsure, const std::string& side) {
    Findings f;
    const auto seen = RecordsByComment(diary);
    const auto dayNames = DayNames(diary);
    f.reported = static_cast<int>(done.size());
    std::set<std::string> known = unsure;
    for (const Change& change : done) {
        known.insert(change.comment);
        if (Holds(seen, dayNames, change)) continue;
        ++f.lost;
        f.lostChanges.push_back(change);
    }
    for (const auto& [comment, list] : seen) {
        if (!known.count(comment)) {
            f.strangers += static_cast<int>(list.size());
            f.notes.push_back(side + ": a record no writer made: \"" + comment + "\"");
            continue;
        }
        // Alike records of one date; then what differs.
        std::map<std::tuple<double, std::string, int32_t, int32_t>, int> distinct;
        std::set<double> dates;
        bool closed = false;
        for (const auto& s : list) {
            ++distinct[{s.date, s.category, s.start, s.end}];
            dates.insert(s.date);
            closed = closed || s.closed;
        }
        for (const auto& [record, count] : distinct) {
            if (count < 2) continue;
            f.doubled += count - 1;
            f.notes.push_back(side + ": " + std::to_string(count) + " times on " +
                              IsoDate(std::get<0>(record)) + ": " + std::get<1>(record) + " " +
                              ClockText(std::get<2>(record)) + "-" +
                              ClockText(std::get<3>(record)) + " \"" + comment + "\"");
        }
        if (distinct.size() < 2) continue;
        if (dates.size() > 1 || closed) {
            f.doubled += static_cast<int>(distinct.size()) - 1;
            f.notes.push_back(side + ": \"" + comment + "\" counted " +
                              std::to_string(distinct.size()) + " times (" +
                              (closed ? "in a closed day" : "on several dates") + ")");
        } else {
            f.versions += static_cast<int>(distinct.size()) - 1;
        }
    }
    for (auto it = dayNames.begin(); it != dayNames.end();) {
        const auto next = dayNames.upper_bound(it->first);
        const auto count = std::distance(it, next);
        if (count > 1) {
            f.doubled += static_cast<int>(count) - 1;
            f.notes.push_back(side + ": the day \"" + it->first + "\" " + std::to_string(count) +
                              " times");
        }
        it = next;
    }
    return f;
}

} // namespace zorvan::testsupport
