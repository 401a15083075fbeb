// Writes a diary's records as Timewarrior data (data/YYYY-MM.data,
// data/tags.data and an empty timewarrior.cfg in the given folder), so that
// zorvan-cli and Timewarrior can be timed on the same intervals. A record's
// category is its tag; the records of a day follow one another, so a record
// whose times go back past midnight belongs to the next day.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/diaryscan.h"
#include "data/textforms.h"

namespace {

struct Interval {
    int64_t start; // minutes since the epoch of the serials
    int64_t stop;
    std::string tag;
};

class IntervalCollector : public zorvan::DiaryHandler {
  public:
    std::vector<Interval> intervals;

    bool WantsRecords() const override { return true; }
    void BeginDay(std::string_view) override { day_.clear(); }
    void Record(const zorvan::RecordFields& r) override {
        day_.push_back({r.Start, r.Stop, std::string(r.Category)});
    }
    void DayDate(bool, double date) override {
        const auto base = static_cast<int64_t>(date) * 1440;
        int64_t previous = -1;
        for (const Interval& r : day_) {
            int64_t start = r.start;
            while (start < previous)
                start += 1440;
            int64_t stop = r.stop + (start / 1440) * 1440;
            while (stop <= start)
                stop += 1440;
            previous = stop;
            intervals.push_back({base + start, base + stop, r.tag});
        }
    }

  private:
    std::vector<Interval> day_;
};

std::string Stamp(int64_t minutes) {
    const auto date = zorvan::SerialToDate(static_cast<double>(minutes / 1440));
    if (!date) return "19000101T000000Z";
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00Z", date->year, date->month, date->day,
                  static_cast<int>(minutes % 1440 / 60), static_cast<int>(minutes % 60));
    return text;
}

std::string Quoted(const std::string& tag) {
    std::string out = "\"";
    for (char c : tag) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorvan-timew-data DIARY FOLDER\n");
        return 2;
    }
    IntervalCollector collector;
    const zorvan::LoadResult r = zorvan::ScanDiaryFile(argv[1], collector);
    if (r.Status != zorvan::LoadStatus::Complete) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], r.Message.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    std::map<std::string, std::string> months; // "YYYY-MM" -> lines
    std::map<std::string, int> tags;
    for (const Interval& i : collector.intervals) {
        const std::string start = Stamp(i.start);
        const std::string month = start.substr(0, 4) + "-" + start.substr(4, 2);
        months[month] += "inc " + start + " - " + Stamp(i.stop) + " # " + Quoted(i.tag) + "\n";
        ++tags[i.tag];
    }
    for (const auto& [month, lines] : months)
        std::ofstream(folder + "/data/" + month + ".data") << lines;
    std::ofstream tagFile(folder + "/data/tags.data");
    tagFile << "{";
    bool first = true;
    for (const auto& [tag, count] : tags) {
        tagFile << (first ? "\n  " : ",\n  ") << Quoted(tag) << ":{\"count\":" << count << "}";
        first = false;
    }
    tagFile << "\n}";
    std::ofstream(folder + "/timewarrior.cfg") << "";
    return 0;
}
