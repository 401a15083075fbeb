#pragma once
// A small diary written as one line, for tests that compare whole diaries:
// "Work=50, Play=-20 | 1:a, 2:b[Work+Play] | Body=Work+Play" holds two
// categories (name=weight), two days of December 2026 (day:comment, with
// records of the categories in brackets, one an hour from 9:00) and one
// compound (name=members). DiaryText gives a diary back in the same form, so
// a test states what it expects as a line of this kind.
#include <cctype>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/textforms.h"

namespace zorvan::testsupport {

inline std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (Trimmed(text).empty()) return parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(Trimmed(text.substr(from, at - from)));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// A table case's name as a test name: "day added there" -> "DayAddedThere".
inline std::string CaseName(const std::string& name) {
    std::string id;
    bool upper = true;
    for (char ch : name) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return id;
}

inline double December(int day) {
    return DateToSerial(2026, 12, day);
}

// Fills an empty diary from its line.
inline void FillDiary(Diary& diary, const std::string& text) {
    std::vector<std::string> sections = Split(text, '|');
    sections.resize(3);
    for (const std::string& item : Split(sections[0], ',')) {
        const size_t at = item.rfind('=');
        auto* category = diary.categories.At<TCategory>(diary.categories.Add());
        category->Name = item.substr(0, at);
        category->Weight = std::stoi(item.substr(at + 1));
    }
    for (const std::string& item : Split(sections[1], ',')) {
        const size_t colon = item.find(':');
        const size_t bracket = item.find('[');
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = December(std::stoi(item.substr(0, colon)));
        day->Name = item.substr(colon + 1, bracket - colon - 1);
        if (bracket == std::string::npos) continue;
        int32_t start = 540;
        for (const std::string& name :
             Split(item.substr(bracket + 1, item.size() - bracket - 2), '+')) {
            auto* record = day->At<TRecord>(day->Add());
            record->Name = name;
            record->Start = start;
            record->Stop = start + 60;
            start += 60;
        }
    }
    for (const std::string& item : Split(sections[2], ',')) {
        const size_t at = item.rfind('=');
        auto* compound = diary.compounds.At<TCombined>(diary.compounds.Add());
        compound->Name = item.substr(0, at);
        compound->Members = Split(item.substr(at + 1), '+');
    }
}

// The line of a diary, in FillDiary's form with its spacing.
inline std::string DiaryText(const Diary& diary) {
    std::string text;
    const char* separator = "";
    for (int i = 0; i < diary.categories.Count(); ++i) {
        const auto* category = diary.categories.At<TCategory>(i);
        text += separator + category->Name + "=" + std::to_string(category->Weight);
        separator = ", ";
    }
    text += " | ";
    separator = "";
    for (int i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        // Days outside December 2026 do not occur in these diaries; the
        // date's ISO form shows one should a merge make up a date.
        const std::string date = IsoDate(day->Date);
        text += separator +
                (date.compare(0, 8, "2026-12-") == 0 ? std::to_string(std::stoi(date.substr(8)))
                                                     : date) +
                ":" + day->Name;
        if (day->Count() > 0) {
            const char* plus = "[";
            for (int r = 0; r < day->Count(); ++r) {
                text += plus + day->Get(r)->Name;
                plus = "+";
            }
            text += "]";
        }
        separator = ", ";
    }
    text += " | ";
    separator = "";
    for (int i = 0; i < diary.compounds.Count(); ++i) {
        const auto* compound = diary.compounds.At<TCombined>(i);
        text += separator + compound->Name + "=";
        const char* plus = "";
        for (const std::string& member : compound->Members) {
            text += plus + member;
            plus = "+";
        }
        separator = ", ";
    }
    return text;
}

// A line brought to DiaryText's spacing, for comparing lines.
inline std::string NormalText(const std::string& text) {
    Diary diary;
    FillDiary(diary, text);
    return DiaryText(diary);
}

} // namespace zorvan::testsupport
