/*
 * Turns a Timewarrior JSON export or a CSV text into a batch of records, puts such a batch into a
 * diary as new days, and writes a diary's records out as separated text. Json and Csv are cursors
 * over the caller's text that report a fault through an error string; the two readers check what
 * these deliver and pass it to Records. ApplyImport is the second step: it sorts the batch,
 * settles dates and category names, and changes the diary only once nothing is left to refuse.
 */
#include "import/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "data/encoding.h"
#include "data/openfile.h"
#include "data/textforms.h"
#include "mainwindow/core_calculate.h"

namespace zorvan {

using import_detail::AddInterval;
using import_detail::FloorDiv;
using import_detail::kMinutesPerDay;
using import_detail::kUnixEpochSerial;
using import_detail::Parts;
using import_detail::Records;
using import_detail::UtcOffset;

// The category for an interval whose tags are missing or all empty, so that its records do not go
// in without a name.
const char* const kNoTagsCategory = "(no tags)";

namespace {

// The serials that a calendar of years 1 to 9999 can show.
bool SerialInCalendar(int64_t serial) {
    // Both ends count as inside. The argument is a day serial, so a date counted from 1970 needs
    // kUnixEpochSerial added first.
    return serial >= static_cast<int64_t>(DateToSerial(1, 1, 1)) &&
           serial <= static_cast<int64_t>(DateToSerial(9999, 12, 31));
}

// ---- JSON ----

// A reader of the JSON text of an export, positioned on one byte.
class Json {
  public:
    // Only a view is kept, so the text must outlive the reader. Every step leaves pos_ at or
    // before the end of the text, which the substr calls below rely on, as substr throws for a
    // start beyond the end.
    explicit Json(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The end reads as a NUL, so callers can compare without a bounds check. A real NUL byte looks
    // the same here; AtEnd tells the two apart.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // Blanks are passed over even when the character does not match, so a message built with Found
    // or Line right afterwards speaks of the next real character and not of the space before it.
    bool Take(char c) {
        SkipBlanks();
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    // The line of the current position, or of an earlier one, for messages.
    size_t Line() const { return LineAt(pos_); }
    // Lines count from 1. Each call counts the line breaks from the start of the text, so it
    // belongs in messages and not in the reading loop.
    size_t LineAt(size_t pos) const {
        return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + pos, '\n'));
    }
    size_t Position() const { return pos_; }
    // The text from an earlier position to the current one.
    std::string_view Since(size_t pos) const { return text_.substr(pos, pos_ - pos); }
    // What stands at the current position, for messages.
    std::string Found() const {
        // The end has to be tested first, since there is no byte to show there.
        if (AtEnd()) return "the end of the text";
        const char c = text_[pos_];
        if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
        char text[8];
        // Without the cast a byte above 0x7F could be widened as a negative number: 0xC3 would
        // print as 0xFFFFFFC3 and be cut off by the buffer.
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
        return std::string("the byte ") + text;
    }

    // A string; false with error set when it is not one.
    bool String(std::string& out, std::string& error) {
        // out is replaced and not added to, so a key that occurs twice leaves its last value.
        // After a failure out holds whatever was decoded up to the fault.
        SkipBlanks();
        if (Peek() != '"') {
            error = "expected a text, found " + Found();
            return false;
        }
        ++pos_;
        out.clear();
        for (;;) {
            // Plain bytes are copied in whole runs; only a quote, a backslash, a control character
            // or the end stops a run. Bytes of 0x80 and above pass through unchanged.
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
                // Steps back onto the bad character. If it is a line break, Line would otherwise
                // count it and name the line after the one with the fault.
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
                // Back onto the character after the backslash, so that a line break there is not
                // counted into the reported line.
                --pos_;
                error = "an unknown escape \\" + std::string(1, e) + " inside a text";
                return false;
            }
        }
    }

    // Passes over any value, nested at most a few levels deep.
    bool SkipValue(std::string& error, int depth = 0) {
        // Each level of nesting is a recursive call, so the limit keeps a text of endless opening
        // brackets from using up the stack. A value inside 64 lists or objects still passes; one
        // level more is refused.
        if (depth > 64) {
            error = "values nested too deeply";
            return false;
        }
        SkipBlanks();
        const char c = Peek();
        if (c == '"') {
            // The text is decoded in full and dropped, so a bad escape in a value nobody uses
            // still refuses the export.
            std::string ignored;
            return String(ignored, error);
        }
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++pos_;
            // The empty list or object is settled before the loop. Inside the loop a value must
            // follow every comma, so [1,] is refused.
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
        // Only the beginning is compared. In a text such as trueish the word is taken, and the
        // caller then fails on the i where it expects a comma or a closing bracket.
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
    // Checks the form and moves past it; the value is not computed. It is the last choice of
    // SkipValue, so its message also serves for anything that is no value at all.
    bool Number(std::string& error) {
        const size_t begin = pos_;
        if (Peek() == '-') ++pos_;
        // At least one digit is needed in each place this is used: "1." and "1e" fail because the
        // part after the point or the e is empty.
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
            // Goes back to the start of the value so that Found names its first character and not
            // the place where the digits ran out.
            pos_ = begin;
            error = "expected a value, found " + Found();
        }
        return ok;
    }

    bool Hex4(uint32_t& value) {
        // pos_ never passes the end, so the unsigned subtraction cannot wrap. On failure pos_
        // stays where it was.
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
        // Characters beyond 0xFFFF come as two escapes, a high half and a low half; a half on its
        // own is no character and has no valid UTF-8 form.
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
        // Writes the code as UTF-8 in one to four bytes, six bits in each byte after the first.
        // 0xE9 takes the second branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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

    // Between public calls this is the next unread byte; String, SkipValue and Take leave it
    // directly behind what they accepted.
    std::string_view text_;
    size_t pos_ = 0;
};

// "YYYYMMDDTHHMMSSZ" as seconds since 1970 (UTC); empty for any other form.
std::optional<int64_t> ReadTimestamp(std::string_view text) {
    // The length is checked first, which makes the fixed positions used below valid for any input.
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return std::nullopt;
    // Gives -1 when a character is not a digit. Each range check below has a lower bound, so -1 is
    // refused there without a test of its own.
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
    // A second of 60 is refused too, so a leap second does not pass.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (!IsValidDate(year, month, day)) return std::nullopt;
    // The parts are plain UTC. 20240301T083000Z is day 19783, so 19783 * 86400 + 8 * 3600 + 30 *
    // 60 = 1709281800.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

struct Interval {
    std::string start, end, annotation;
    // Kept apart from the texts, so that a missing key and an empty text get different messages:
    // the first has no start, the second a start of the wrong form. A missing end marks an
    // interval still running.
    bool hasStart = false, hasEnd = false;
    // The tags that are not empty, joined by one blank as they are read, so
    // that a long list of tags costs no more than its own text.
    std::string tags;
    std::string id; // the export's number of the interval, when it is short
};

// Reads one object and checks only the types of the keys it uses; whether a start is there and
// whether the times make sense is for ReadTimewarriorExport. Unknown keys are passed over, so
// additional fields in an export do no harm.
bool ReadInterval(Json& json, Interval& interval, std::string& error) {
    if (!json.Take('{')) {
        error = "expected an interval object, found " + json.Found();
        return false;
    }
    // An empty object is accepted here and refused by the caller for its missing start.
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
            // Tested before String is called, so that a number or null gets a message that names
            // the key.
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
            // If the key occurs twice, the last list replaces the first, as the other fields do.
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
                        // The blank goes in only between two tags that are kept: "a", "", "b"
                        // becomes "a b", with no double blank for the empty one.
                        if (!interval.tags.empty()) interval.tags += ' ';
                        interval.tags += tag;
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
            // Taken after the blanks, so the id is the bare source text of the value. An id
            // written as a text keeps its quotes.
            const size_t from = json.Position();
            if (!json.SkipValue(error)) return false;
            const std::string_view id = json.Since(from);
            // The id only serves messages. One longer than 20 bytes is dropped, and the message
            // then gives the line alone.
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

// ---- CSV ----

// Reads the rows of an RFC 4180 text one at a time.
class Csv {
  public:
    explicit Csv(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3; // a spreadsheet's byte order mark
    }

    // The next row's first `keep` fields and the number of its fields
    // (columns); false at the end of the text or on an error (error set).
    // line is the line on which the row starts. Fields past `keep` are only
    // counted, so that a line of a million commas costs no more than itself.
    bool Row(std::vector<std::string>& fields, size_t keep, size_t& columns, size_t& line,
             std::string& error) {
        fields.clear();
        columns = 0;
        // A text that ends in a line break yields no additional row, because the position is
        // already at the end when the next row is asked for.
        if (pos_ >= text_.size()) return false;
        line = line_;
        std::string field;
        for (;;) {
            // A blank line comes out as one empty field and not as no fields; ReadRecordsCsv knows
            // blank lines by that.
            field.clear();
            const bool kept = columns < keep;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                for (;;) {
                    const size_t quote = text_.find('"', pos_);
                    if (quote == std::string_view::npos) {
                        // Names the line where the row starts, since the search for the closing
                        // quote has run through the rest of the text.
                        error = "line " + std::to_string(line) + ": a quoted field is not closed";
                        return false;
                    }
                    const std::string_view run = text_.substr(pos_, quote - pos_);
                    // Line breaks inside quotes belong to the field but still move the line count,
                    // so later rows are reported on their true lines.
                    line_ += static_cast<size_t>(std::count(run.begin(), run.end(), '\n'));
                    if (kept) field.append(run);
                    pos_ = quote + 1;
                    // Two quotes in a row stand for one and the field goes on; a single one closes
                    // it. The field "a""b" is read as a"b.
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        if (kept) field += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
                    text_[pos_] != '\n') {
                    error = "line " + std::to_string(line_) + ": text after a closing quote";
                    return false;
                }
            } else {
                // A quote that is not the first character of a field has no special meaning here
                // and stays in the text.
                const size_t end = text_.find_first_of(",\r\n", pos_);
                const size_t stop = end == std::string_view::npos ? text_.size() : end;
                if (kept) field.assign(text_.data() + pos_, stop - pos_);
                pos_ = stop;
            }
            ++columns;
            if (kept) fields.push_back(field);
            // Tested after the field is counted. In "a," the comma leads to one more turn at the
            // end of the text, which adds the empty second field.
            if (pos_ >= text_.size()) return true;
            const char c = text_[pos_++];
            if (c == ',') continue;
            // CR LF counts as one line end, and a CR alone ends a row as well.
            if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            ++line_;
            return true;
        }
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 1;
};

// The header in its required order, used both to check a file and to write one. The reader also
// indexes it with a column number to name the column in a message.
const char* const kCsvColumns[] = {"date", "start", "end", "category", "comment"};

// Takes exactly ten characters with fixed places for the digits, so 2024-3-1 is refused for its
// length before any digit is read.
std::optional<double> ReadIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = at[p]; i < at[p] + len[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    if (!IsValidDate(parts[0], parts[1], parts[2])) return std::nullopt;
    return DateToSerial(parts[0], parts[1], parts[2]);
}

// A short form such as 9:05 is refused here, while 09:05 goes on to ReadTime.
std::optional<int32_t> ReadClock(std::string_view text) {
    // Strictly two digits, a colon and two digits; the record dialog's reader
    // then checks the ranges, as it does for what the user types.
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (size_t i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return ReadTime(text);
}

// The key of a day's date as the day list shows it.
std::optional<int64_t> DateKey(double serial) {
    // The serial goes to a calendar date and back, so that serials shown as the same date share
    // one key. Without a calendar date there is no key, and the day cannot clash with an import.
    std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return std::nullopt;
    return static_cast<int64_t>(DateToSerial(date->year, date->month, date->day));
}

// The category a record's name stands for, as ApplyImport says.
class CategoryNames {
  public:
    // Fills the lookup tables from the names as they stand now. Names that Resolve finds to be new
    // are added to these tables only; ApplyImport puts them into the diary.
    explicit CategoryNames(const TArray& categories) {
        for (const auto& item : categories.Items)
            Add(item->Name);
    }

    // The category name for an imported name; a new category or a match by
    // letter case is noted in summary the first time the name is met.
    const std::string& Resolve(const std::string& name, ImportSummary& summary) {
        // The answer for a name is fixed at its first use, which also keeps the notes in summary
        // free of repeats.
        auto known = resolved_.find(name);
        if (known != resolved_.end()) return known->second;
        std::string category = name;
        // A record without a category keeps its empty name; the category
        // table gets no nameless entry from it.
        if (!name.empty() && !exact_.count(name)) {
            // Only a single candidate counts as a match. With Work and WORK both in the table,
            // work fits neither more than the other and becomes a new category.
            const std::vector<std::string>& alike = byCase_[FoldCase(name)];
            if (alike.size() == 1) {
                category = alike.front();
                summary.matchedByCase.push_back({name, category});
            } else {
                summary.newCategoryNames.push_back(name);
                // Makes the new name known to later ones: if Work is new and work follows, the
                // second is matched to the first and does not become another category.
                Add(name);
            }
        }
        // ApplyImport keeps pointers to these strings. References to the elements of an
        // unordered_map stay valid when it grows, which a vector or a flat table would not offer.
        return resolved_.emplace(name, std::move(category)).first->second;
    }

  private:
    void Add(const std::string& name) {
        // The set lets each distinct name into byCase_ once; a name listed twice in the table
        // would otherwise look like two candidates and block the match by case.
        if (exact_.insert(name).second) byCase_[FoldCase(name)].push_back(name);
    }

    std::unordered_set<std::string> exact_;
    // The distinct names of the table that fold to the same text.
    std::unordered_map<std::string, std::vector<std::string>> byCase_;
    std::unordered_map<std::string, std::string> resolved_;
};

} // namespace

std::string IsoDate(double serial) {
    std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return kInvalidDateText;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

// Reads one interval at a time and stops at the first fault. Notes in batch.skipped from earlier
// intervals remain after a refusal, so the result must be checked before the batch is used.
ImportResult ReadTimewarriorExport(std::string_view text, ImportBatch& batch) {
    Json json(text);
    std::string error;
    if (!json.Take('[')) {
        return {false, "not a Timewarrior export: it does not start with a JSON array (found " +
                           json.Found() + ")"};
    }
    Records records(batch, text.size());
    size_t number = 0;
    Interval interval;
    bool more = !json.Take(']');
    while (more) {
        ++number;
        const std::string place = "interval " + std::to_string(number);
        // Starts from a fresh object, so that tags, an annotation or an end from the interval
        // before cannot carry over when this one lacks them.
        interval = Interval{};
        json.SkipBlanks();
        // Kept because the reader will have moved past the object, and perhaps its comma, by the
        // time a later check wants to name its line.
        const size_t begin = json.Position();
        if (!ReadInterval(json, interval, error))
            return {false, place + " (line " + std::to_string(json.Line()) + "): " + error};
        // The separator is read before the interval is judged, so the continue for a running one
        // leaves the reader at the next object. After a comma another object must follow.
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
            // Still running: its length is not known yet.
            batch.skipped.push_back(place + ", started " + interval.start);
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
        // Each end gets its own offset, since the clocks may change in between.
        const std::optional<int64_t> offset = UtcOffset(*start);
        const std::optional<int64_t> endOffset = UtcOffset(*end);
        if (!offset || !endOffset)
            return {false, place + ": its times lie outside the years 1 to 9999"};
        // The start's clock time, rounded to the nearest minute, half a
        // minute up, and the real length, rounded alike.
        const int64_t from = FloorDiv(*start + *offset + 30, 60);
        // Both ends use the start's offset, so a clock change does not alter the length. As the
        // ends are rounded and not the difference, 08:00:20 to 08:00:40 gives 08:00 and one
        // minute, and an interval that follows on at 08:00:40 begins at 08:01 with no gap or
        // overlap.
        const int64_t minutes = FloorDiv(*end + *offset + 30, 60) - from;
        // From 01:30 at one hour ahead of UTC to 03:30 at two hours ahead, minutes is 60 while
        // this shows 03:30. It serves to find the last date.
        const int64_t to = FloorDiv(*end + *endOffset + 30, 60); // the end's clock time
        const int64_t firstDate = FloorDiv(from, kMinutesPerDay);
        // One that ends on the stroke of midnight has nothing on the next date.
        const int64_t lastDate = FloorDiv(std::max(from, to - 1), kMinutesPerDay);
        // The timestamps are within these years in UTC, but the local offset can carry one across:
        // 23:30 on the last day of 9999 is already the next year one hour further east.
        if (!SerialInCalendar(firstDate + kUnixEpochSerial) ||
            !SerialInCalendar(lastDate + kUnixEpochSerial))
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
        // Refuses by the clock's dates before any record is added. AddInterval counts the dates it
        // really visits and has the same limit, hence the same message below.
        if (lastDate - firstDate + 1 > kMaxIntervalDays) return tooLong();

        if (interval.tags.empty()) interval.tags = kNoTagsCategory;
        const std::string& category = interval.tags;
        // Equal offsets let AddInterval take its short way when the interval also ends before
        // midnight; otherwise it looks for each date's boundary and adds one part per date.
        switch (AddInterval(from, minutes, *offset, *offset == *endOffset, kMaxIntervalDays,
                            category, interval.annotation, records)) {
        case Parts::Added:
            break;
        case Parts::TooManyDates:
            return tooLong();
        case Parts::TooMuchMemory:
            return {false, where() + ": " + records.Refusal()};
        }
    }
    // Only blanks may follow the list, so a second array or a cut and joined file is not silently
    // ignored.
    json.SkipBlanks();
    if (!json.AtEnd()) {
        return {false, "after the list of intervals (line " + std::to_string(json.Line()) +
                           "): unexpected " + json.Found()};
    }
    return {};
}

ImportResult ReadRecordsCsv(std::string_view text, ImportBatch& batch) {
    Csv csv(text);
    Records records(batch, text.size());
    std::vector<std::string> fields;
    size_t columns = 0;
    size_t line = 1;
    std::string error;
    // Blank lines carry nothing; they are passed over.
    auto next = [&] {
        // False means either the end of the text or a fault, so whoever gets it has to look at
        // error. A line holding only a pair of quotes also passes as blank.
        while (csv.Row(fields, 5, columns, line, error))
            if (columns != 1 || !fields[0].empty()) return true;
        return false;
    };
    const std::string header = "date,start,end,category,comment";
    if (!next()) {
        if (!error.empty()) return {false, error};
        return {false, "line 1: the header " + header + " is missing (the text is empty)"};
    }
    bool headerOk = columns == 5;
    for (size_t i = 0; headerOk && i < 5; ++i)
        headerOk = fields[i] == kCsvColumns[i];
    // The names must match exactly, in this order and in lower case.
    if (!headerOk) return {false, "line " + std::to_string(line) + ": the header is not " + header};

    while (next()) {
        const std::string place = "line " + std::to_string(line);
        // The count is checked before any field is used, since a short row has fewer entries in
        // fields. With 3 columns, kCsvColumns[3] names category as the first one missing.
        if (columns < 5) {
            return {false, place + ": the column " + kCsvColumns[columns] +
                               " is missing (5 columns expected, " + std::to_string(columns) +
                               " found)"};
        }
        if (columns > 5) {
            return {false, place + ": " + std::to_string(columns) +
                               " columns, 5 expected (date,start,end,category,comment)"};
        }
        const std::optional<double> date = ReadIsoDate(fields[0]);
        if (!date) return {false, place + ": \"" + fields[0] + "\" is not a date YYYY-MM-DD"};
        const std::optional<int32_t> start = ReadClock(fields[1]);
        if (!start) {
            return {false,
                    place + ": the start \"" + fields[1] + "\" is not a time from 00:00 to 23:59"};
        }
        const std::optional<int32_t> stop = ReadClock(fields[2]);
        if (!stop) {
            return {false,
                    place + ": the end \"" + fields[2] + "\" is not a time from 00:00 to 23:59"};
        }
        for (int f : {3, 4}) {
            if (fields[f].find('\0') != std::string::npos)
                return {false, place + ": a NUL character in the " + kCsvColumns[f]};
        }
        // An end before the start is not refused here: the row stays one record, which then runs
        // over midnight, unlike an interval that is cut by date.
        if (!records.Add(*date, *start, *stop, fields[3], fields[4]))
            return {false, place + ": " + records.Refusal()};
    }
    // The loop ends in the same way for a broken row and for the end of the text; without this
    // test a file with an unclosed quote would count as fully read.
    if (!error.empty()) return {false, error};
    return {};
}

ImportResult ApplyImport(const ImportBatch& batch, Diary& diary, const ImportOptions& options,
                         ImportSummary& summary) {
    // The work is done in two passes: the first only reads the diary and fills summary, the second
    // changes the diary. Every refusal lies in the first, so a refused import leaves the diary as
    // it was, though summary may be partly filled.
    summary = ImportSummary{};
    summary.skipped = batch.skipped.size();

    // Date order, and start order within a date; records that start together
    // keep the order they were read in.
    std::vector<size_t> order(batch.records.size());
    // Positions are sorted and not records, as the batch is const and its texts need no copying.
    // Both passes walk this order, which is why categoryOf[i] fits the i-th record in each.
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ImportRecord& x = batch.records[a];
        const ImportRecord& y = batch.records[b];
        return x.date != y.date ? x.date < y.date : x.start < y.start;
    });

    std::unordered_set<int64_t> existing;
    for (const auto& item : diary.days.Items) {
        if (std::optional<int64_t> key = DateKey(static_cast<const TTimeArray*>(item.get())->Date))
            existing.insert(*key);
    }
    CategoryNames names(diary.categories);

    // Each record's category name, in the order of `order`.
    std::vector<const std::string*> categoryOf(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const ImportRecord& r = batch.records[order[i]];
        // In sorted order a change of date is the start of a new day, so each date is checked and
        // listed once, and back() below is the day of the current record.
        if (i == 0 || r.date != batch.records[order[i - 1]].date) {
            if (existing.count(static_cast<int64_t>(r.date))) {
                return {false, "the diary already has a day on " + IsoDate(r.date) + " (" +
                                   FormatDate(r.date) + "); nothing was imported"};
            }
            summary.addedDays.push_back({r.date, 0, 0});
        }
        ImportDay& day = summary.addedDays.back();
        ++day.records;
        day.minutes += RecordDuration(r.start, r.stop);
        // The pointer leads into names, which therefore has to live until the second pass has
        // copied the text.
        categoryOf[i] = &names.Resolve(r.category, summary);
    }
    summary.records = order.size();
    // Closing days needs the weights of their categories, and new ones would have none set yet.
    // Without closing, new categories are accepted.
    if (options.calculateBefore != 0 && !summary.newCategoryNames.empty()) {
        std::string list;
        for (const std::string& name : summary.newCategoryNames)
            list += (list.empty() ? "\"" : ", \"") + name + "\"";
        // The added true marks this refusal apart from the one for an existing day, which leaves
        // that value out.
        return {false,
                "closing the days would weigh categories that the table does not have yet at 0: " +
                    list + "; nothing was imported",
                true};
    }

    // From here on the diary changes. New categories go in first, in the order their names were
    // met, before the days that use them and before the calculation that reads the table.
    for (const std::string& name : summary.newCategoryNames) {
        auto* category = diary.categories.At<TCategory>(diary.categories.Add());
        category->Name = name;
    }
    // The new days are appended, so this is the position of the first one; it has to be taken
    // before any is added and limits the calculation below to start there.
    const int32_t firstNew = diary.days.Count();
    diary.days.Items.reserve(diary.days.Items.size() + summary.addedDays.size());
    TTimeArray* day = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
        const ImportRecord& r = batch.records[order[i]];
        // Opens a day at the same places as the first pass, so the days made here are the ones
        // listed in summary.addedDays.
        if (!day || r.date != day->Date) {
            day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = r.date;
        }
        auto* record = day->At<TRecord>(day->Add());
        record->Name = *categoryOf[i];
        record->Start = r.start;
        record->Stop = r.stop;
        record->Comment = r.comment;
    }
    if (options.calculateBefore != 0) {
        // Runs after all records are in place, as the days are calculated from them; summary keeps
        // how many were.
        summary.calculated =
            CalculateDaysBefore(diary.days, diary.categories, options.calculateBefore, firstNew)
                .size();
    }
    return {};
}

// The separator also picks the quoting: a comma selects CsvField, anything else TsvField.
std::string WriteRecords(const TDays& days, char separator) {
    const bool csv = separator == ',';
    auto field = [&](const std::string& s) { return csv ? CsvField(s) : TsvField(s); };
    std::string out;
    for (int c = 0; c < 5; ++c) {
        if (c) out += separator;
        out += kCsvColumns[c];
    }
    out += '\n';
    for (const auto& item : days.Items) {
        const auto* day = static_cast<const TTimeArray*>(item.get());
        const std::string date = IsoDate(day->Date);
        // Every line stands for a record, so a day without records leaves no trace in the output.
        for (const auto& r : day->Items) {
            const auto* record = static_cast<const TRecord*>(r.get());
            out += date;
            out += separator;
            out += ClockText(record->Start);
            out += separator;
            out += ClockText(record->Stop);
            out += separator;
            // Only the two free texts go through field; dates and clock times are written as they
            // are.
            out += field(DecodeToUtf8(record->Name));
            out += separator;
            out += field(DecodeToUtf8(record->Comment));
            out += '\n';
        }
    }
    return out;
}

} // namespace zorvan
