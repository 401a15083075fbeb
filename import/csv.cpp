#include "import/csv.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "data/encoding.h"
#include "data/textforms.h"

namespace zorvan {

using import_detail::Records;

namespace {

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
        if (pos_ >= text_.size()) return false;
        line = line_;
        std::string field;
        for (;;) {
            field.clear();
            const bool kept = columns < keep;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                for (;;) {
                    const size_t quote = text_.find('"', pos_);
                    if (quote == std::string_view::npos) {
                        error = "line " + std::to_string(line) + ": a quoted field is not closed";
                        return false;
                    }
                    const std::string_view run = text_.substr(pos_, quote - pos_);
                    line_ += static_cast<size_t>(std::count(run.begin(), run.end(), '\n'));
                    if (kept) field.append(run);
                    pos_ = quote + 1;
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
                const size_t end = text_.find_first_of(",\r\n", pos_);
                const size_t stop = end == std::string_view::npos ? text_.size() : end;
                if (kept) field.assign(text_.data() + pos_, stop - pos_);
                pos_ = stop;
            }
            ++columns;
            if (kept) fields.push_back(field);
            if (pos_ >= text_.size()) return true;
            const char c = text_[pos_++];
            if (c == ',') continue;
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

const char* const kCsvColumns[] = {"date", "start", "end", "category", "comment"};

std::optional<int32_t> ReadClock(std::string_view text) {
    // Strictly two digits, a colon and two digits; the record dialog's reader
    // then checks the ranges, as it does for what the user types.
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    for (size_t i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return ReadTime(text);
}

} // namespace

ImportResult ReadRecordsCsv(std::string_view text, ImportBatch& batch) {
    return ReadRecordsCsv(text, batch, ReadOptions{});
}

ImportResult ReadRecordsCsv(std::string_view text, ImportBatch& batch, const ReadOptions& options) {
    Csv csv(text);
    Records records(batch, text.size());
    std::vector<std::string> fields;
    size_t columns = 0;
    size_t line = 1;
    std::string error;
    // Blank lines carry nothing; they are passed over.
    auto next = [&] {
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
    if (!headerOk) return {false, "line " + std::to_string(line) + ": the header is not " + header};

    while (next()) {
        const std::string place = "line " + std::to_string(line);
        if (columns < 5) {
            return {false, place + ": the column " + kCsvColumns[columns] +
                               " is missing (5 columns expected, " + std::to_string(columns) +
                               " found)"};
        }
        if (columns > 5) {
            return {false, place + ": " + std::to_string(columns) +
                               " columns, 5 expected (date,start,end,category,comment)"};
        }
        if (fields[0].rfind(kNoDatePrefix, 0) == 0) {
            return {false, place + ": \"" + fields[0] +
                               "\": the day of this record had no calendar date in the diary "
                               "that records wrote it from; give it a date YYYY-MM-DD or leave "
                               "it out"};
        }
        const std::optional<double> date = ReadIsoDate(fields[0]);
        if (!date) return {false, place + ": \"" + fields[0] + "\" is not a date YYYY-MM-DD"};
        const std::string unlikely = options.dates.Refusal(*date);
        if (!unlikely.empty()) return {false, place + ": " + unlikely, false, true};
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
        if (fields[3].empty()) {
            // A record without a category counts in no total and would close
            // its day without a word: the record dialog never lets one by.
            return {false, place + ": the category is empty; every record needs one"};
        }
        const auto mapped = options.map.find(fields[3]);
        const std::string& category = mapped == options.map.end() ? fields[3] : mapped->second;
        if (!records.Add(*date, *start, *stop, category, fields[4]))
            return {false, place + ": " + records.Refusal()};
    }
    if (!error.empty()) return {false, error};
    return {};
}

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
        // A day no calendar can show keeps its records all the same, under a
        // date that says so and that import refuses with its reason.
        const std::string date = SerialHasDate(day->Date) ? IsoDate(day->Date)
                                                          : std::string(kNoDatePrefix) + " (" +
                                                                SerialNumberText(day->Date) + ")";
        for (const auto& r : day->Items) {
            const auto* record = static_cast<const TRecord*>(r.get());
            out += date;
            out += separator;
            out += ClockText(record->Start);
            out += separator;
            out += ClockText(record->Stop);
            out += separator;
            out += field(DecodeToUtf8(record->Name));
            out += separator;
            out += field(DecodeToUtf8(record->Comment));
            out += '\n';
        }
    }
    return out;
}

} // namespace zorvan
