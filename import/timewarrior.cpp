#include "import/timewarrior.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

const char* const kNoTagsCategory = "(no tags)";

using import_detail::Records;

namespace {

// A reader of the JSON text of an export, positioned on one byte.
class Json {
  public:
    explicit Json(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        SkipBlanks();
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    // The line of the current position, or of an earlier one, for messages.
    size_t Line() const { return LineAt(pos_); }
    size_t LineAt(size_t pos) const {
        return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + pos, '\n'));
    }
    size_t Position() const { return pos_; }
    // The text from an earlier position to the current one.
    std::string_view Since(size_t pos) const { return text_.substr(pos, pos_ - pos); }
    // What stands at the current position, for messages.
    std::string Found() const {
        if (AtEnd()) return "the end of the text";
        const char c = text_[pos_];
        if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
        return std::string("the byte ") + text;
    }

    // A string; false with error set when it is not one.
    bool String(std::string& out, std::string& error) {
        SkipBlanks();
        if (Peek() != '"') {
            error = "expected a text, found " + Found();
            return false;
        }
        ++pos_;
        out.clear();
        for (;;) {
            const size_t run = pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\' &&
                   static_cast<unsigned char>(text_[pos_]) >= 0x20)
                ++pos_;
            out.append(text_.data() + run, pos_ - run);
            if (AtEnd()) {
                error = "a text is not closed";
                return false;
            }
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                --pos_;
                error = "a control character inside a text";
                return false;
            }
            if (AtEnd()) {
                error = "a text is not closed";
                return false;
            }
            const char e = text_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!Unicode(out, error)) return false;
                break;
            default:
                --pos_;
                error = "an unknown escape \\" + std::string(1, e) + " inside a text";
                return false;
            }
        }
    }

    // Passes over any value, nested at most a few levels deep.
    bool SkipValue(std::string& error, int depth = 0) {
        if (depth > 64) {
            error = "values nested too deeply";
            return false;
        }
        SkipBlanks();
        const char c = Peek();
        if (c == '"') {
            std::string ignored;
            return String(ignored, error);
        }
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++pos_;
            if (Take(close)) return true;
            for (;;) {
                if (c == '{') {
                    std::string key;
                    if (!String(key, error)) return false;
                    if (!Take(':')) {
                        error = "expected ':', found " + Found();
                        return false;
                    }
                }
                if (!SkipValue(error, depth + 1)) return false;
                if (Take(close)) return true;
                if (!Take(',')) {
                    error = std::string("expected ',' or '") + close + "', found " + Found();
                    return false;
                }
            }
        }
        for (const char* word : {"true", "false", "null"}) {
            const size_t n = std::strlen(word);
            if (text_.substr(pos_, n) == word) {
                pos_ += n;
                return true;
            }
        }
        return Number(error);
    }

    // Whether the next value is the given literal; consumed when it is.
    bool Literal(const char* word) {
        SkipBlanks();
        const size_t n = std::strlen(word);
        if (text_.substr(pos_, n) != word) return false;
        pos_ += n;
        return true;
    }

  private:
    bool Number(std::string& error) {
        const size_t begin = pos_;
        if (Peek() == '-') ++pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            return pos_ > from;
        };
        bool ok = digits();
        if (ok && Peek() == '.') {
            ++pos_;
            ok = digits();
        }
        if (ok && (Peek() == 'e' || Peek() == 'E')) {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            ok = digits();
        }
        if (!ok) {
            pos_ = begin;
            error = "expected a value, found " + Found();
        }
        return ok;
    }

    bool Hex4(uint32_t& value) {
        if (text_.size() - pos_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_ + i];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                return false;
        }
        pos_ += 4;
        return true;
    }

    bool Unicode(std::string& out, std::string& error) {
        uint32_t code = 0;
        if (!Hex4(code)) {
            error = "a bad \\u escape inside a text";
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u" || (pos_ += 2, !Hex4(low)) || low < 0xDC00 ||
                low > 0xDFFF) {
                error = "a lone surrogate in a \\u escape";
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            error = "a lone surrogate in a \\u escape";
            return false;
        }
        if (code == 0) {
            // The data file ends every text at its first NUL.
            error = "a NUL character inside a text";
            return false;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// "YYYYMMDDTHHMMSSZ" as seconds since 1970 (UTC); empty for any other form.
std::optional<int64_t> ReadTimestamp(std::string_view text) {
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    auto number = [&](size_t at, size_t n) -> int {
        int value = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    const int hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
    // A part that is no number is -1, which no check lets pass.
    if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

struct Interval {
    std::string start, end, annotation;
    bool hasStart = false, hasEnd = false;
    // The tags that are not empty, joined by one blank as they are read, so
    // that a long list of tags costs no more than its own text.
    std::string tags;
    std::string id; // the export's number of the interval, when it is short
    // The first of its tags that the map sends elsewhere, and where; and a
    // second such tag that goes somewhere else.
    std::string mappedTag, mappedTo, otherTag;
};

bool ReadInterval(Json& json, Interval& interval, const std::map<std::string, std::string>& map,
                  std::string& error) {
    if (!json.Take('{')) {
        error = "expected an interval object, found " + json.Found();
        return false;
    }
    if (json.Take('}')) return true;
    std::string key, tag;
    for (;;) {
        if (!json.String(key, error)) return false;
        if (!json.Take(':')) {
            error = "expected ':', found " + json.Found();
            return false;
        }
        if (key == "start" || key == "end") {
            std::string& value = key == "start" ? interval.start : interval.end;
            json.SkipBlanks();
            if (json.Peek() != '"') {
                error = "\"" + key + "\" is not a text";
                return false;
            }
            if (!json.String(value, error)) return false;
            (key == "start" ? interval.hasStart : interval.hasEnd) = true;
        } else if (key == "annotation") {
            json.SkipBlanks();
            if (json.Peek() != '"') {
                error = "\"annotation\" is not a text";
                return false;
            }
            if (!json.String(interval.annotation, error)) return false;
        } else if (key == "tags") {
            interval.tags.clear();
            if (!json.Take('[')) {
                error = "\"tags\" is not a list of texts";
                return false;
            }
            if (!json.Take(']')) {
                for (;;) {
                    json.SkipBlanks();
                    if (json.Peek() != '"') {
                        error = "\"tags\" is not a list of texts";
                        return false;
                    }
                    if (!json.String(tag, error)) return false;
                    if (!tag.empty()) {
                        if (!interval.tags.empty()) interval.tags += ' ';
                        interval.tags += tag;
                        const auto mapped = map.find(tag);
                        if (mapped != map.end()) {
                            if (interval.mappedTag.empty()) {
                                interval.mappedTag = tag;
                                interval.mappedTo = mapped->second;
                            } else if (mapped->second != interval.mappedTo &&
                                       interval.otherTag.empty()) {
                                interval.otherTag = tag;
                            }
                        }
                    }
                    if (json.Take(']')) break;
                    if (!json.Take(',')) {
                        error = "expected ',' or ']' in \"tags\", found " + json.Found();
                        return false;
                    }
                }
            }
        } else if (key == "id") {
            json.SkipBlanks();
            const size_t from = json.Position();
            if (!json.SkipValue(error)) return false;
            const std::string_view id = json.Since(from);
            interval.id.assign(id.size() <= 20 ? id : std::string_view());
        } else if (!json.SkipValue(error)) {
            return false;
        }
        if (json.Take('}')) return true;
        if (!json.Take(',')) {
            error = "expected ',' or '}', found " + json.Found();
            return false;
        }
    }
}

// "2026-01-02 08:00": the local date and clock time of a moment, rounded to
// the minute as records are; the stamp itself where the clock cannot tell.
std::string LocalTimeText(int64_t moment, const std::string& stamp) {
    const std::optional<int64_t> offset = UtcOffset(moment);
    if (!offset) return stamp;
    const int64_t minute = FloorDiv(moment + *offset + 30, 60);
    const int64_t date = FloorDiv(minute, kMinutesPerDay);
    const double serial = static_cast<double>(date + kUnixEpochSerial);
    if (!SerialHasDate(serial)) return stamp;
    return IsoDate(serial) + " " + ClockText(static_cast<int32_t>(minute - date * kMinutesPerDay));
}

// The id an interval's "id" gives as timew shows it after its "@": a whole
// number from 1; empty when there is none such.
std::string TimewId(const std::string& id) {
    if (id.empty() || id.front() == '0') return "";
    for (const char c : id)
        if (c < '0' || c > '9') return "";
    return id;
}

} // namespace

ImportResult ReadTimewarriorExport(std::string_view text, ImportBatch& batch) {
    return ReadTimewarriorExport(text, batch, ReadOptions{});
}

ImportResult ReadTimewarriorExport(std::string_view text, ImportBatch& batch,
                                   const ReadOptions& options) {
    Json json(text);
    std::string error;
    if (!json.Take('[')) {
        return {false, "not a Timewarrior export: it does not start with a JSON array (found " +
                           json.Found() + ")"};
    }
    Records records(batch, text.size());
    struct Running {
        size_t number;       // its place in the export
        std::string id;      // the id the export gives it, if any
        std::string started; // ", started 2026-01-02 08:00"
    };
    std::vector<Running> running;
    size_t number = 0;
    Interval interval;
    bool more = !json.Take(']');
    while (more) {
        ++number;
        const std::string place = "interval " + std::to_string(number);
        interval = Interval{};
        json.SkipBlanks();
        const size_t begin = json.Position();
        if (!ReadInterval(json, interval, options.map, error))
            return {false, place + " (line " + std::to_string(json.Line()) + "): " + error};
        if (json.Take(']')) {
            more = false;
        } else if (!json.Take(',')) {
            return {false, "after " + place + " (line " + std::to_string(json.Line()) +
                               "): expected ',' or ']', found " + json.Found()};
        }

        if (!interval.hasStart) return {false, place + ": it has no start"};
        const std::optional<int64_t> start = ReadTimestamp(interval.start);
        if (!start) {
            return {false, place + ": the start \"" + interval.start +
                               "\" is not a time of the form YYYYMMDDTHHMMSSZ"};
        }
        if (!interval.hasEnd) {
            // Still running: its length is not known yet. It is named as the
            // user knows it, by the clock where it started and by the id
            // timew shows, which only the end of the export tells.
            running.push_back({number, TimewId(interval.id),
                               ", started " + LocalTimeText(*start, interval.start)});
            continue;
        }
        const std::optional<int64_t> end = ReadTimestamp(interval.end);
        if (!end) {
            return {false, place + ": the end \"" + interval.end +
                               "\" is not a time of the form YYYYMMDDTHHMMSSZ"};
        }
        if (*end < *start) {
            return {false, place + ": it ends (" + interval.end + ") before it starts (" +
                               interval.start + ")"};
        }
        const std::optional<int64_t> offset = UtcOffset(*start);
        const std::optional<int64_t> endOffset = UtcOffset(*end);
        if (!offset || !endOffset)
            return {false, place + ": its times lie outside the years 1 to 9999"};
        // The start's clock time, rounded to the nearest minute, half a
        // minute up, and the real length, rounded alike.
        const int64_t from = FloorDiv(*start + *offset + 30, 60);
        const int64_t minutes = FloorDiv(*end + *offset + 30, 60) - from;
        const int64_t to = FloorDiv(*end + *endOffset + 30, 60); // the end's clock time
        const int64_t firstDate = FloorDiv(from, kMinutesPerDay);
        // One that ends on the stroke of midnight has nothing on the next date.
        const int64_t lastDate = FloorDiv(std::max(from, to - 1), kMinutesPerDay);
        // Whole day serials of a few million at most: exact as doubles.
        if (!SerialHasDate(static_cast<double>(firstDate + kUnixEpochSerial)) ||
            !SerialHasDate(static_cast<double>(lastDate + kUnixEpochSerial)))
            return {false, place + ": its times lie outside the years 1 to 9999"};
        // The messages are formed only for a refusal: finding the line
        // reads the text from its start.
        auto where = [&] {
            return place + " (" + (interval.id.empty() ? "" : "id " + interval.id + ", ") +
                   "line " + std::to_string(json.LineAt(begin)) + ")";
        };
        auto tooLong = [&]() -> ImportResult {
            return {false, where() + ": it runs from " + interval.start + " to " + interval.end +
                               ", over " + std::to_string(lastDate - firstDate + 1) +
                               " dates; an interval may touch at most " +
                               std::to_string(kMaxIntervalDays) +
                               " (a year): one that runs longer is a tracker left running, not "
                               "time spent"};
        };
        if (lastDate - firstDate + 1 > kMaxIntervalDays) return tooLong();
        for (const int64_t date : {firstDate, lastDate}) {
            const std::string unlikely =
                options.dates.Refusal(static_cast<double>(date + kUnixEpochSerial));
            if (!unlikely.empty()) return {false, where() + ": " + unlikely, false, true};
        }

        if (interval.tags.empty()) interval.tags = kNoTagsCategory;
        // The whole of its tags first: the user named exactly this interval.
        const auto whole = options.map.find(interval.tags);
        if (whole == options.map.end() && !interval.otherTag.empty()) {
            return {false, where() + ": its tags \"" + interval.mappedTag + "\" and \"" +
                               interval.otherTag +
                               "\" are sent to different categories; send its tags \"" +
                               interval.tags + "\" together to one"};
        }
        const std::string& category = whole != options.map.end()    ? whole->second
                                      : !interval.mappedTag.empty() ? interval.mappedTo
                                                                    : interval.tags;
        const auto add = [&](double date, int32_t start, int32_t stop) {
            return records.Add(date, start, stop, category, interval.annotation);
        };
        switch (
            CutAtMidnights(from, minutes, *offset, *offset == *endOffset, kMaxIntervalDays, add)) {
        case Parts::Added:
            break;
        case Parts::TooManyDates:
            return tooLong();
        case Parts::TooMuchMemory:
            return {false, where() + ": " + records.Refusal()};
        }
    }
    json.SkipBlanks();
    if (!json.AtEnd()) {
        return {false, "after the list of intervals (line " + std::to_string(json.Line()) +
                           "): unexpected " + json.Found()};
    }
    // timew names intervals @1, @2, ... from the most recent back; its export
    // lists them oldest first and, since 1.1, gives each its id, which also
    // holds in an export of only some of them.
    for (const Running& r : running) {
        batch.skipped.push_back(
            "@" + (r.id.empty() ? std::to_string(number - r.number + 1) : r.id) + r.started);
    }
    return {};
}

} // namespace zorvan
