#pragma once
// Days with timed records written as one line, for tests of what a merge
// does with the records of a day:
//   "1: Work 08:00-09:00, Play 09:00-10:30 ; 2* \"late\": Sleep 23:00-06:00 #bed"
// holds two days of December 2026, separated by ";": the day of the month,
// "*" for a closed day, the day's comment in quotes, then its records
// ("Category HH:MM-HH:MM", an optional "#comment" after them). RecordDaysText
// gives a diary's days back in the same form, so a test states the days it
// expects as such a line.
#include <cstdio>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/textforms.h"
#include "support/diary_text.h"

namespace zorvan::testsupport {

inline int32_t ClockMinutes(const std::string& text) {
    const size_t colon = text.find(':');
    return std::stoi(text.substr(0, colon)) * 60 + std::stoi(text.substr(colon + 1));
}

// Adds the days of a line to diary's day table.
inline void AddRecordDays(Diary& diary, const std::string& text) {
    for (const std::string& item : Split(text, ';')) {
        const size_t colon = item.find(':');
        std::string head = Trimmed(item.substr(0, colon));
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        const size_t quote = head.find('"');
        if (quote != std::string::npos) {
            day->Name = head.substr(quote + 1, head.rfind('"') - quote - 1);
            head = Trimmed(head.substr(0, quote));
        }
        if (!head.empty() && head.back() == '*') {
            day->Closed = true;
            head.pop_back();
        }
        day->Date = December(std::stoi(head));
        if (colon == std::string::npos) continue;
        for (const std::string& text : Split(item.substr(colon + 1), ',')) {
            auto* record = day->At<TRecord>(day->Add());
            const size_t hash = text.find('#');
            if (hash != std::string::npos) record->Comment = text.substr(hash + 1);
            const std::string body = Trimmed(text.substr(0, hash));
            const size_t blank = body.rfind(' ');
            record->Name = body.substr(0, blank);
            const std::string times = body.substr(blank + 1);
            const size_t dash = times.find('-');
            record->Start = ClockMinutes(times.substr(0, dash));
            record->Stop = ClockMinutes(times.substr(dash + 1));
        }
    }
}

inline std::string RecordDaysText(const Diary& diary) {
    std::string text;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        const std::string date = IsoDate(day->Date);
        if (i > 0) text += " ; ";
        text +=
            date.compare(0, 8, "2026-12-") == 0 ? std::to_string(std::stoi(date.substr(8))) : date;
        if (day->Closed) text += "*";
        if (!day->Name.empty()) text += " \"" + day->Name + "\"";
        text += ":";
        for (int32_t r = 0; r < day->Count(); ++r) {
            const auto* record = day->At<TRecord>(r);
            char times[32];
            std::snprintf(times, sizeof times, "%02d:%02d-%02d:%02d", record->Start / 60,
                          record->Start % 60, record->Stop / 60, record->Stop % 60);
            text += std::string(r > 0 ? ", " : " ") + record->Name + " " + times;
            if (!record->Comment.empty()) text += " #" + record->Comment;
        }
    }
    return text;
}

// A line brought to RecordDaysText's spacing.
inline std::string NormalRecordDays(const std::string& text) {
    Diary diary;
    AddRecordDays(diary, text);
    return RecordDaysText(diary);
}

} // namespace zorvan::testsupport
