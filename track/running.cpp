#include "track/running.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "data/besidefile.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/openfile.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

const char* const kFirstLine = "zorvan-running 1";

std::optional<int64_t> ReadEpoch(const std::string& text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// A time of day exactly as RunningText writes it.
std::optional<int32_t> ReadClock(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (int i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int32_t hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int32_t minutes = (text[3] - '0') * 10 + (text[4] - '0');
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}

} // namespace

bool operator==(const RunningRecord& a, const RunningRecord& b) {
    return a.date == b.date && a.start == b.start && a.epoch == b.epoch &&
           a.category == b.category && a.comment == b.comment;
}

std::string RunningPath(const std::string& dataPath) {
    return DiaryFile(ResolvePath(dataPath), ".running");
}

std::string RunningText(const RunningRecord& record) {
    std::string text = std::string(kFirstLine) + "\n";
    text += "date=" + IsoDate(record.date) + "\n";
    text += "start=" + ClockText(record.start) + "\n";
    if (record.epoch) text += "epoch=" + std::to_string(*record.epoch) + "\n";
    text += "category=" + EscapeLineValue(record.category) + "\n";
    if (!record.comment.empty()) text += "comment=" + EscapeLineValue(record.comment) + "\n";
    return text;
}

std::optional<RunningRecord> ParseRunning(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<RunningRecord> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine)
        return fail("it does not start with \"" + std::string(kFirstLine) + "\"");
    RunningRecord record;
    bool hasDate = false, hasStart = false, hasCategory = false;
    for (int number = 2; std::getline(lines, line); ++number) {
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("line " + std::to_string(number) + " is not key=value");
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "date") {
            const std::optional<double> date = ReadIsoDate(value);
            if (!date) return fail("bad date '" + value + "'");
            record.date = *date;
            hasDate = true;
        } else if (key == "start") {
            const std::optional<int32_t> start = ReadClock(value);
            if (!start) return fail("bad start '" + value + "'");
            record.start = *start;
            hasStart = true;
        } else if (key == "epoch") {
            record.epoch = ReadEpoch(value);
            if (!record.epoch) return fail("bad epoch '" + value + "'");
        } else if (key == "category" || key == "comment") {
            const std::optional<std::string> unescaped = UnescapeLineValue(value);
            if (!unescaped) return fail("bad " + key + " '" + value + "'");
            (key == "category" ? record.category : record.comment) = *unescaped;
            hasCategory = hasCategory || key == "category";
        }
        // Other keys: written by a later version, and not needed here.
    }
    if (!hasDate) return fail("it has no date");
    if (!hasStart) return fail("it has no start");
    if (!hasCategory) return fail("it has no category");
    return record;
}

RunningState ReadRunning(const std::string& dataPath) {
    RunningState state;
    const std::string path = RunningPath(dataPath);
    const BesideText file = ReadBesideFile(path, kMaxRunningFileBytes, "not a running record");
    if (file.Status == BesideText::Status::None) return state;
    if (file.Status == BesideText::Status::Unreadable) {
        state.Status = RunningState::Status::Unreadable;
        state.Message = file.Message;
        return state;
    }
    std::string why;
    std::optional<RunningRecord> record = ParseRunning(file.Text, &why);
    if (!record) {
        state.Status = RunningState::Status::Unreadable;
        state.Message = path + ": " + why;
        return state;
    }
    state.Status = RunningState::Status::Running;
    state.Record = std::move(*record);
    return state;
}

bool WriteRunning(const std::string& dataPath, const RunningRecord& record, int waitMs,
                  std::string* error) {
    DiaryLock lock(DiaryLock::Role::Write);
    if (!lock.Lock(dataPath, waitMs)) {
        if (error) *error = lock.Message(dataPath);
        return false;
    }
    const SaveResult saved = WriteFileAtomically(RunningPath(dataPath), RunningText(record),
                                                 /*sync=*/true, BesideFileMode(dataPath));
    if (!saved.Ok && error) *error = saved.Message;
    return saved.Ok;
}

bool RemoveRunning(const std::string& dataPath, const RunningRecord& expected, int waitMs,
                   std::string* error) {
    DiaryLock lock(DiaryLock::Role::Write);
    if (!lock.Lock(dataPath, waitMs)) {
        if (error) *error = lock.Message(dataPath);
        return false;
    }
    const RunningState now = ReadRunning(dataPath);
    // What is there now is not the record the caller stopped: another
    // program's, which is not this caller's to remove.
    if (now.Status != RunningState::Status::Running || !(now.Record == expected)) return true;
    const std::string path = RunningPath(dataPath);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace zorvan
