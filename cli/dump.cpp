#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

#include "cli/output.h"
#include "data/diaryscan.h"
#include "data/encoding.h"

namespace zorvan {

namespace {

// Writes JSON objects and arrays field by field; commas come by themselves.
class Json {
  public:
    // Forms the text in memory only.
    Json() = default;
    // Hands the text to stream as it is formed.
    explicit Json(std::ostream& stream) : stream_(&stream) {}
    ~Json() { Flush(); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;

    // Hands what is formed so far to the stream once it has grown, so that
    // the text of a long diary is never held whole.
    void FlushSometimes() {
        if (out.size() >= kChunk) Flush();
    }
    void Flush() {
        if (!stream_) return;
        stream_->write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    }
    const std::string& Text() const { return out; }
    void Clear() {
        out.clear();
        first_ = true;
        afterKey_ = false;
    }
    // A value formed by another Json.
    void Value(const std::string& json) {
        Separate();
        out += json;
    }
    // Bytes outside the JSON text.
    void Raw(const char* bytes) { out += bytes; }

    void Open(char bracket) {
        Separate();
        out += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        out += bracket;
        first_ = false;
    }
    void Key(const char* key) {
        Separate();
        out += '"';
        out += key;
        out += "\":";
        afterKey_ = true;
    }
    void Text(std::string_view bytes) {
        Separate();
        const std::string text = DecodeToUtf8(bytes);
        out += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                static const char* named = "btn\0fr"; // \b \t \n (\v) \f \r
                if (c >= 8 && c <= 13 && named[c - 8]) {
                    out += '\\';
                    out += named[c - 8];
                } else {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    void Int(int32_t v) {
        Separate();
        out += std::to_string(v);
    }
    void Bool(bool v) {
        Separate();
        out += v ? "true" : "false";
    }
    // The shortest text that reads back to the same bits; JSON has no NaN or
    // infinity, so those are null.
    template <class F> void Float(F v) {
        Separate();
        if (!std::isfinite(v)) {
            out += "null";
            return;
        }
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr);
    }
    template <class T> void Field(const char* key, const T& value) {
        Key(key);
        Put(value);
    }

  private:
    static constexpr size_t kChunk = 1 << 16;
    std::ostream* stream_ = nullptr;
    std::string out;

    void Put(std::string_view v) { Text(v); }
    void Put(int32_t v) { Int(v); }
    void Put(bool v) { Bool(v); }
    void Put(float v) { Float(v); }
    void Put(double v) { Float(v); }
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_) out += ',';
        first_ = false;
    }
    bool first_ = true;
    bool afterKey_ = false;
};

void Category(Json& j, const CategoryFields& c) {
    j.Field("name", c.Name);
    j.Field("comment", c.Comment);
    j.Field("weight", c.Weight);
}

// Writes each table as the scan reaches it. A day's flag, date and totals
// come after its records in the file but before them in the JSON, so the
// records and the totals' items of one day are formed aside and the day is
// written once it has been read.
class DumpHandler : public DiaryHandler {
  public:
    explicit DumpHandler(std::ostream& out) : json_(out) {}

    bool WantsRecords() const override { return true; }

    void BeginTable(DiaryTable table) override {
        if (table == DiaryTable::Categories) json_.Open('{');
        json_.Key(table == DiaryTable::Categories ? "categories"
                  : table == DiaryTable::Days     ? "days"
                                                  : "compounds");
        json_.Open('[');
    }
    void EndTable(DiaryTable table) override {
        json_.Close(']');
        if (table == DiaryTable::Compounds) {
            json_.Close('}');
            json_.Raw("\n");
        }
    }

    void Category(const CategoryFields& category) override {
        json_.Open('{');
        zorvan::Category(json_, category);
        json_.Close('}');
        json_.FlushSometimes();
    }

    void BeginDay(std::string_view comment) override {
        comment_.assign(comment);
        records_.Clear();
        records_.Open('[');
        items_.Clear();
        items_.Open('[');
    }
    void Record(const RecordFields& r) override {
        records_.Open('{');
        records_.Field("category", r.Category);
        records_.Field("start", r.Start);
        records_.Field("stop", r.Stop);
        records_.Field("comment", r.Comment);
        records_.Field("duration", r.Duration);
        records_.Field("weight", r.Weight);
        records_.Close('}');
    }
    void DayDate(bool closed, double date) override {
        closed_ = closed;
        date_ = date;
    }
    void TotalsItem(const CategoryFields& item) override {
        items_.Open('{');
        zorvan::Category(items_, item);
        items_.Field("duration", item.Duration);
        items_.Close('}');
    }
    void EndDay(int32_t minutes, float value) override {
        records_.Close(']');
        items_.Close(']');
        json_.Open('{');
        json_.Field("comment", std::string_view(comment_));
        json_.Field("date", date_);
        json_.Field("closed", closed_);
        json_.Key("records");
        json_.Value(records_.Text());
        json_.Key("totals");
        json_.Open('{');
        json_.Field("duration", minutes);
        json_.Field("value", value);
        json_.Key("items");
        json_.Value(items_.Text());
        json_.Close('}');
        json_.Close('}');
        json_.FlushSometimes();
    }

    void BeginCompound(const CategoryFields& compound) override {
        json_.Open('{');
        zorvan::Category(json_, compound);
        json_.Field("duration", compound.Duration);
        json_.Key("members");
        json_.Open('[');
    }
    void Member(std::string_view name) override { json_.Text(name); }
    void EndCompound() override {
        json_.Close(']');
        json_.Close('}');
        json_.FlushSometimes();
    }

  private:
    Json json_;
    Json records_;
    Json items_;
    std::string comment_;
    bool closed_ = false;
    double date_ = 0.0;
};

} // namespace

LoadResult DumpJson(const std::string& path, std::ostream& out) {
    DumpHandler dump(out);
    return ScanDiaryFile(path, dump);
}

} // namespace zorvan
