#include <charconv>
#include <cmath>

#include "cli/output.h"
#include "data/encoding.h"

namespace zorvan {

namespace {

// Writes JSON objects and arrays field by field; commas come by themselves.
class Json {
  public:
    std::string out;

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
    void Text(const std::string& bytes) {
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
    void Put(const std::string& v) { Text(v); }
    void Put(int32_t v) { Int(v); }
    void Put(bool v) { Bool(v); }
    void Put(float v) { Float(v); }
    void Put(double v) { Float(v); }
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_ && !out.empty()) out += ',';
        first_ = false;
    }
    bool first_ = true;
    bool afterKey_ = false;
};

void Category(Json& j, const TCategory& c) {
    j.Field("name", c.Name);
    j.Field("comment", c.Comment);
    j.Field("weight", c.Weight);
}

void Record(Json& j, const TRecord& r) {
    j.Open('{');
    j.Field("category", r.Name);
    j.Field("start", r.Start);
    j.Field("stop", r.Stop);
    j.Field("comment", r.Comment);
    j.Field("duration", r.Duration);
    j.Field("weight", r.Weight);
    j.Close('}');
}

void Day(Json& j, const TTimeArray& day) {
    j.Open('{');
    j.Field("comment", day.Name);
    j.Field("date", day.Date);
    j.Field("closed", day.Closed);
    j.Key("records");
    j.Open('[');
    for (int32_t r = 0; r < day.Count(); ++r)
        Record(j, *day.At<TRecord>(r));
    j.Close(']');
    j.Key("totals");
    j.Open('{');
    j.Field("duration", day.Totals->Duration);
    j.Field("value", day.Totals->Value);
    j.Key("items");
    j.Open('[');
    for (int32_t t = 0; t < day.Totals->Count(); ++t) {
        const TCategoryData& item = *day.Totals->At<TCategoryData>(t);
        j.Open('{');
        Category(j, item);
        j.Field("duration", item.Duration);
        j.Close('}');
    }
    j.Close(']');
    j.Close('}');
    j.Close('}');
}

} // namespace

std::string DumpJson(const TArray& categories, const TDays& days, const TArray& compounds) {
    Json j;
    j.Open('{');
    j.Key("categories");
    j.Open('[');
    for (int32_t i = 0; i < categories.Count(); ++i) {
        j.Open('{');
        Category(j, *categories.At<TCategory>(i));
        j.Close('}');
    }
    j.Close(']');
    j.Key("days");
    j.Open('[');
    for (int32_t i = 0; i < days.Count(); ++i)
        Day(j, *days.At<TTimeArray>(i));
    j.Close(']');
    j.Key("compounds");
    j.Open('[');
    for (int32_t i = 0; i < compounds.Count(); ++i) {
        const TCombined& c = *compounds.At<TCombined>(i);
        j.Open('{');
        Category(j, c);
        j.Field("duration", c.Duration);
        j.Key("members");
        j.Open('[');
        for (const std::string& m : c.Members)
            j.Text(m);
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
    j.Close('}');
    return j.out;
}

} // namespace zorvan
