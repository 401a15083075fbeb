#include <charconv>
#include <cmath>

#include "cli/output.h"
#include "data/encoding.h"

namespace zorvan {

namespace {

class Json {
  public:
    std::string out;

    void Text(const std::string& bytes) {
        const std::string text = DecodeToUtf8(bytes);
        out += '"';
        for (unsigned char c : text) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
            }
        }
        out += '"';
    }
    void Int(int32_t v) { out += std::to_string(v); }
    void Bool(bool v) { out += v ? "true" : "false"; }
    // The shortest text that reads back to the same bits; JSON has no NaN or
    // infinity, so those are null.
    template <class F> void Float(F v) {
        if (!std::isfinite(v)) {
            out += "null";
            return;
        }
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, r.ptr);
    }
    void Key(const char* key) {
        out += '"';
        out += key;
        out += "\":";
    }
};

void Category(Json& j, const TCategory& c) {
    j.Key("name");
    j.Text(c.Name);
    j.out += ',';
    j.Key("comment");
    j.Text(c.Comment);
    j.out += ',';
    j.Key("weight");
    j.Int(c.Weight);
}

} // namespace

std::string DumpJson(const TArray& categories, const TDays& days, const TArray& compounds) {
    Json j;
    j.out += "{";
    j.Key("categories");
    j.out += '[';
    for (int32_t i = 0; i < categories.Count(); ++i) {
        if (i) j.out += ',';
        j.out += '{';
        Category(j, *categories.At<TCategory>(i));
        j.out += '}';
    }
    j.out += "],";
    j.Key("days");
    j.out += '[';
    for (int32_t i = 0; i < days.Count(); ++i) {
        const TTimeArray& day = *days.At<TTimeArray>(i);
        if (i) j.out += ',';
        j.out += '{';
        j.Key("comment");
        j.Text(day.Name);
        j.out += ',';
        j.Key("date");
        j.Float(day.Date);
        j.out += ',';
        j.Key("closed");
        j.Bool(day.Closed);
        j.out += ',';
        j.Key("records");
        j.out += '[';
        for (int32_t r = 0; r < day.Count(); ++r) {
            const TRecord& rec = *day.At<TRecord>(r);
            if (r) j.out += ',';
            j.out += '{';
            j.Key("category");
            j.Text(rec.Name);
            j.out += ',';
            j.Key("start");
            j.Int(rec.Start);
            j.out += ',';
            j.Key("stop");
            j.Int(rec.Stop);
            j.out += ',';
            j.Key("comment");
            j.Text(rec.Comment);
            j.out += ',';
            j.Key("duration");
            j.Int(rec.Duration);
            j.out += ',';
            j.Key("weight");
            j.Int(rec.Weight);
            j.out += '}';
        }
        j.out += "],";
        j.Key("totals");
        j.out += '{';
        j.Key("duration");
        j.Int(day.Totals->Duration);
        j.out += ',';
        j.Key("value");
        j.Float(day.Totals->Value);
        j.out += ',';
        j.Key("items");
        j.out += '[';
        for (int32_t t = 0; t < day.Totals->Count(); ++t) {
            const TCategoryData& item = *day.Totals->At<TCategoryData>(t);
            if (t) j.out += ',';
            j.out += '{';
            Category(j, item);
            j.out += ',';
            j.Key("duration");
            j.Int(item.Duration);
            j.out += '}';
        }
        j.out += "]}}";
    }
    j.out += "],";
    j.Key("compounds");
    j.out += '[';
    for (int32_t i = 0; i < compounds.Count(); ++i) {
        const TCombined& c = *compounds.At<TCombined>(i);
        if (i) j.out += ',';
        j.out += '{';
        Category(j, c);
        j.out += ',';
        j.Key("duration");
        j.Int(c.Duration);
        j.out += ',';
        j.Key("members");
        j.out += '[';
        for (size_t m = 0; m < c.Members.size(); ++m) {
            if (m) j.out += ',';
            j.Text(c.Members[m]);
        }
        j.out += "]}";
    }
    j.out += "]}";
    return j.out;
}

} // namespace zorvan
