#pragma once
// zorvan-cli start, stop, status and add: the running record and records
// typed by hand.
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

struct TrackRequest {
    std::string command;             // "start", "stop", "status" or "add"
    std::string dataPath;            // the diary
    std::optional<std::string> at;   // --at HH:MM, today
    std::optional<std::string> date; // --date of add
    // start: CATEGORY [COMMENT]; add: START END CATEGORY [COMMENT].
    std::vector<std::string> words;
    int currentYear = 2000; // for dates typed with two digits of the year
    // The clock; tests set their own moment.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // How long a write waits for another writer.
    int waitMs = 10000;
};

// Runs the command; returns the exit status: 0 done, 1 the diary or the
// running record cannot be read or written, 2 a bad time or date, 3 refused
// (nothing written).
int RunTrack(const TrackRequest& request, std::ostream& out, std::ostream& err);

} // namespace zorvan
