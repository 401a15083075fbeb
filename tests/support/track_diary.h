#pragma once
// Small diaries for the tests of the running record, and a way to state
// what a diary's day table holds as one line.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "data/datafile.h"
#include "data/textforms.h"
#include "support/test_environment.h"

namespace zorvan::testsupport {

struct DayPlan {
    double date;
    bool closed;
    // "09:00-10:00 Work" each.
    std::vector<std::string> records;
};

// A diary of categories (name, weight) and days.
struct SmallDiary : Diary {
    SmallDiary(const std::vector<std::pair<std::string, int>>& categoryList,
               const std::vector<DayPlan>& dayList) {
        for (const auto& [name, weight] : categoryList) {
            auto* category = categories.At<TCategory>(categories.Add());
            category->Name = name;
            category->Weight = weight;
        }
        for (const DayPlan& plan : dayList) {
            auto* day = days.At<TTimeArray>(days.Add());
            day->Date = plan.date;
            day->Closed = plan.closed;
            for (const std::string& text : plan.records) {
                auto* record = day->At<TRecord>(day->Add());
                record->Start = *ReadTime(text.substr(0, 5));
                record->Stop = *ReadTime(text.substr(6, 5));
                record->Name = text.substr(12);
            }
        }
    }
};

// "2026-12-16 open: 09:00-10:00 Work, ...; 2026-12-17 closed: ..."
inline std::string DaysText(const Diary& diary) {
    std::string text;
    for (const auto& item : diary.days.Items) {
        const auto* day = static_cast<const TTimeArray*>(item.get());
        if (!text.empty()) text += "; ";
        text += IsoDate(day->Date) + (day->Closed ? " closed:" : " open:");
        for (int32_t i = 0; i < day->Count(); ++i) {
            const auto* r = day->At<TRecord>(i);
            text += std::string(i ? ", " : " ") + ClockText(r->Start) + "-" + ClockText(r->Stop) +
                    " " + r->Name;
            if (!r->Comment.empty()) text += " (" + r->Comment + ")";
        }
    }
    return text;
}

// The moment a clock of the process's zone shows y-m-d h:m (the first one
// where it shows it twice).
inline std::time_t Local(int year, int month, int day, int hour, int minute, int isdst = -1) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = isdst;
    return std::mktime(&local);
}

// The process in a time zone for the test's lifetime.
class InZone {
  public:
    explicit InZone(const char* zone) : zone_("TZ", zone) { ::tzset(); }

  private:
    // Members go in the reverse order: the variable is put back first, and
    // then read again.
    struct ReadZone {
        ~ReadZone() { ::tzset(); }
    } readZone_;
    ScopedEnvironment zone_;
};

} // namespace zorvan::testsupport
