/*
 * Turns the running record, and a change of it under way, into the text of the file beside the
 * diary and back, and reads, replaces and removes that file. RunningText and ParseRunning mirror
 * each other, so a new key or a changed format has to be handled in both. Parsing collects the
 * keys in a loop and judges the whole only afterwards. Writing and removing hold the diary's write
 * lock, while reading takes none; removal reads the file again under its lock before it deletes
 * anything.
 */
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

// Written and compared as a whole line: a file with anything else there is refused.
const char* const kFirstLine = "zorvan-running 1";

std::optional<int64_t> ReadEpoch(const std::string& text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is no number.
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
    // The length is checked first, so the fixed positions below are all within the text. "9:12" is
    // refused.
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (int i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int32_t hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int32_t minutes = (text[3] - '0') * 10 + (text[4] - '0');
    // "24:00" is refused; a record that ends at midnight has the stop "00:00".
    if (hours > 23 || minutes > 59) return std::nullopt;
    // "09:12" gives 9 * 60 + 12 = 552.
    return hours * 60 + minutes;
}

} // namespace

// RemoveRunning relies on this to tell its own record from another. A record with an epoch and one
// without are different, even if all else agrees.
bool operator==(const RunningRecord& a, const RunningRecord& b) {
    return a.date == b.date && a.start == b.start && a.epoch == b.epoch &&
           a.category == b.category && a.comment == b.comment;
}

bool operator==(const DatedRecord& a, const DatedRecord& b) {
    return a.date == b.date && a.start == b.start && a.stop == b.stop &&
           a.category == b.category && a.comment == b.comment;
}

// The path is resolved first, so a diary opened through a link and opened directly share one
// running file.
std::string RunningPath(const std::string& dataPath) {
    return DiaryFile(ResolvePath(dataPath), ".running");
}

namespace {

// The lines of a record, each key after prefix ("next-").
std::string RecordLines(const RunningRecord& record, const std::string& prefix) {
    std::string text;
    text += prefix + "date=" + IsoDate(record.date) + "\n";
    text += prefix + "start=" + ClockText(record.start) + "\n";
    // The line is left out when there is no epoch, as an empty value would be refused on reading.
    if (record.epoch) text += prefix + "epoch=" + std::to_string(*record.epoch) + "\n";
    // Without escaping, a line break in the category would end the line, and the rest would be
    // read as a key.
    text += prefix + "category=" + EscapeLineValue(record.category) + "\n";
    // A missing comment line reads back as the empty comment, so nothing is lost.
    if (!record.comment.empty())
        text += prefix + "comment=" + EscapeLineValue(record.comment) + "\n";
    return text;
}

// "2026-12-16 09:12 10:35", the place of a booked record.
std::optional<DatedRecord> ReadBook(const std::string& value) {
    // 10 characters of date, 5 of start and 5 of stop with two spaces make 22. Once this holds,
    // the substr calls below cut exactly these parts.
    if (value.size() != 22 || value[10] != ' ' || value[16] != ' ') return std::nullopt;
    const std::optional<double> date = ReadIsoDate(value.substr(0, 10));
    const std::optional<int32_t> start = ReadClock(value.substr(11, 5));
    const std::optional<int32_t> stop = ReadClock(value.substr(17, 5));
    if (!date || !start || !stop) return std::nullopt;
    // Category and comment stay empty here; ParseRunning fills them from the lines that follow. A
    // stop before the start is accepted, as in "22:00 00:00".
    DatedRecord record;
    record.date = *date;
    record.start = *start;
    record.stop = *stop;
    return record;
}

} // namespace

// The record before the change stays in the plain keys, so the file still says what ran while the
// change is unfinished.
std::string RunningText(const RunningRecord& record, const RunningChange* change) {
    std::string text = std::string(kFirstLine) + "\n" + RecordLines(record, "");
    if (!change) return text;
    // Written even if the change books nothing and nothing runs next; ParseRunning refuses book
    // and next- lines without it.
    text += "changing=1\n";
    for (const DatedRecord& r : change->book) {
        text += "book=" + IsoDate(r.date) + " " + ClockText(r.start) + " " + ClockText(r.stop) +
                "\n";
        // Must come after its book line, because the reader gives it to the last book it has seen.
        text += "book-category=" + EscapeLineValue(r.category) + "\n";
        if (!r.comment.empty()) text += "book-comment=" + EscapeLineValue(r.comment) + "\n";
    }
    if (change->next) text += RecordLines(*change->next, "next-");
    return text;
}

std::string EscapedText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The high four bits, then the low four: the escape character 0x1b becomes "\x1b".
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Doubled, so that a backslash in the text cannot be mistaken for the start of an escaped
        // byte.
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A whole UTF-8 sequence of a character that is no control
            // (U+0080 to U+009F are: a terminal may act on them) stays.
            const size_t length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
            // Takes the payload bits of the lead byte; each following byte adds six. For c3 a9
            // this is 3, then (3 << 6) | 0x29 = 0xe9.
            uint32_t code = length == 4 ? c & 7 : length == 3 ? c & 15 : c & 31;
            // The length check keeps the loop below from reading past the end when a sequence is
            // cut off.
            bool whole = length > 0 && length <= 4 && i + length <= text.size();
            for (size_t k = 1; whole && k < length; ++k) {
                const unsigned char next = static_cast<unsigned char>(text[i + k]);
                whole = (next & 0xc0) == 0x80;
                code = (code << 6) | (next & 0x3f);
            }
            // The smallest code allowed for the length. The bytes e0 80 af decode to 0x2f, below
            // 0x800, an overlong form that is escaped. For two bytes the bound is 0xa0 rather than
            // 0x80, which shuts out the control characters: c2 85 gives 0x85.
            const uint32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0xa0;
            if (whole && code >= least && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)) {
                out.append(text, i, length);
                i += length;
            } else {
                // Only this one byte is escaped and the scan goes on right behind it, so c3
                // followed by "A" becomes "\xc3A" and the letter is not swallowed.
                escape(c);
                ++i;
            }
        }
    }
    return out;
}

std::optional<RunningRecord> ParseRunning(const std::string& text, std::string* error,
                                          std::optional<RunningChange>* change) {
    // Every refusal goes through here, before *change is touched: after a failure it holds what it
    // held before.
    auto fail = [&](const std::string& why) -> std::optional<RunningRecord> {
        if (error) *error = why;
        return std::nullopt;
    };
    bool changing = false;
    RunningChange pending;
    // Kept apart from pending until the end, when it is known whether any next- key came and
    // whether the record is complete.
    RunningRecord next;
    bool anyNext = false, nextDate = false, nextStart = false, nextCategory = false;
    std::istringstream lines(text);
    std::string line;
    if (!ReadBesideLine(lines, line) || line != kFirstLine)
        return fail("it does not start with \"" + std::string(kFirstLine) + "\"");
    RunningRecord record;
    bool hasDate = false, hasStart = false, hasCategory = false;
    // Starts at 2 because the first line is already read. Empty lines are skipped but counted, so
    // the number in a message matches the file.
    for (int number = 2; ReadBesideLine(lines, line); ++number) {
        if (line.empty()) continue;
        // Only the first "=" divides the line: "comment=a=b" has the value "a=b".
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
            // A bad epoch refuses the file instead of falling back on the local time, which is
            // meant for a file that has none.
            if (!record.epoch) return fail("bad epoch '" + value + "'");
        } else if (key == "category" || key == "comment") {
            const std::optional<std::string> unescaped = UnescapeLineValue(value);
            if (!unescaped) return fail("bad " + key + " '" + value + "'");
            (key == "category" ? record.category : record.comment) = *unescaped;
            // Records that the key was there, not that it has text: an empty category passes the
            // check below.
            hasCategory = hasCategory || key == "category";
        } else if (key == "changing") {
            // The key alone sets the mark; its value is not looked at.
            changing = true;
        } else if (key == "book") {
            const std::optional<DatedRecord> book = ReadBook(value);
            if (!book) return fail("bad book '" + value + "'");
            pending.book.push_back(*book);
        } else if (key == "book-category" || key == "book-comment") {
            const std::optional<std::string> unescaped = UnescapeLineValue(value);
            // The value belongs to the latest book line, so before the first one there is no
            // record to take it.
            if (!unescaped || pending.book.empty()) return fail("bad " + key + " '" + value + "'");
            (key == "book-category" ? pending.book.back().category
                                    : pending.book.back().comment) = *unescaped;
        } else if (key == "next-date") {
            const std::optional<double> date = ReadIsoDate(value);
            if (!date) return fail("bad next-date '" + value + "'");
            next.date = *date;
            anyNext = nextDate = true;
        } else if (key == "next-start") {
            const std::optional<int32_t> start = ReadClock(value);
            if (!start) return fail("bad next-start '" + value + "'");
            next.start = *start;
            anyNext = nextStart = true;
        } else if (key == "next-epoch") {
            next.epoch = ReadEpoch(value);
            if (!next.epoch) return fail("bad next-epoch '" + value + "'");
            // An epoch alone announces a next record too, and is then refused below for lacking
            // date, start and category.
            anyNext = true;
        } else if (key == "next-category" || key == "next-comment") {
            const std::optional<std::string> unescaped = UnescapeLineValue(value);
            if (!unescaped) return fail("bad " + key + " '" + value + "'");
            (key == "next-category" ? next.category : next.comment) = *unescaped;
            anyNext = true;
            nextCategory = nextCategory || key == "next-category";
        }
        // Other keys: written by a later version, and not needed here.
    }
    // These checks wait until all lines are read, because the keys may stand in any order.
    if (!hasDate) return fail("it has no date");
    if (!hasStart) return fail("it has no start");
    if (!hasCategory) return fail("it has no category");
    // Book or next- lines without the mark contradict each other, and neither reading is guessed
    // at.
    if ((anyNext || !pending.book.empty()) && !changing)
        return fail("it names a change but is not marked as changing");
    if (anyNext && !(nextDate && nextStart && nextCategory))
        return fail("the record that runs next has no date, start or category");
    if (anyNext) pending.next = next;
    if (change) {
        // Reset even without a change, so that a caller's old value does not pass for one in this
        // file.
        change->reset();
        // A marked file with no book or next- lines gives an empty change, which is not the same
        // as none.
        if (changing) *change = std::move(pending);
    }
    return record;
}

RunningState ReadRunning(const std::string& dataPath) {
    RunningState state;
    const std::string path = RunningPath(dataPath);
    const BesideText file = ReadBesideFile(path, kMaxRunningFileBytes, "not a running record");
    // No file is the normal case of nothing running, and the state already says None by default.
    if (file.Status == BesideText::Status::None) return state;
    if (file.Status == BesideText::Status::Unreadable) {
        state.Status = RunningState::Status::Unreadable;
        state.Message = file.Message;
        return state;
    }
    std::string why;
    // Parses straight into state.Change, which stays empty if the text is refused.
    std::optional<RunningRecord> record = ParseRunning(file.Text, &why, &state.Change);
    if (!record) {
        state.Status = RunningState::Status::Unreadable;
        // The path goes in front, as the reason from ParseRunning does not say which file it is
        // about.
        state.Message = path + ": " + why;
        return state;
    }
    state.Status = RunningState::Status::Running;
    state.Record = std::move(*record);
    return state;
}

bool WriteRunning(const std::string& dataPath, const RunningRecord& record, int waitMs,
                  std::string* error) {
    // A local object of the whole function, so that the lock spans the write and not just the
    // check.
    DiaryLock lock(DiaryLock::Role::Write);
    if (!lock.Lock(dataPath, waitMs)) {
        if (error) *error = lock.Message(dataPath);
        return false;
    }
    // The text is made without a change, so a change noted in the old file is gone once this
    // succeeds. The mode is taken from the diary, to keep a new file no more open than that.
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
    // Read under the lock: a writer that honours it cannot put in a new record between this
    // comparison and the unlink.
    const RunningState now = ReadRunning(dataPath);
    // What is there now is not the record the caller stopped: another
    // program's, which is not this caller's to remove.
    if (now.Status != RunningState::Status::Running || !(now.Record == expected)) return true;
    const std::string path = RunningPath(dataPath);
    // A file that has vanished in the meantime is as good as removed, so ENOENT is no failure.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace zorvan
