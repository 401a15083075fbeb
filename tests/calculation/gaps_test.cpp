// A day's stretches that no record covers and those that several cover.
#include "calculation/gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/textforms.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::SmallDiary;

double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

std::string GapsText(const std::vector<std::string>& records) {
    const SmallDiary diary({}, {{Dec(16), false, records}});
    std::string text;
    for (const GapOrOverlap& item : GapsAndOverlaps(*diary.days.At<TTimeArray>(0)))
        text += (text.empty() ? "" : "; ") + GapOrOverlapText(item);
    return text;
}

TEST(GapsAndOverlaps, NameTheUncoveredAndTheDoublyCoveredStretches) {
    struct Case {
        std::vector<std::string> records;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"09:00-10:00 Work", "10:00-11:00 Mail"}, ""},
        {{"10:00-11:00 Mail", "09:00-10:00 Work"}, ""},
        {{"09:00-10:00 Work", "11:00-12:00 Mail", "12:30-13:00 Work"},
         "Gap: 10:00 .. 11:00; Gap: 12:00 .. 12:30"},
        {{"09:00-13:00 Work", "12:00-12:30 Lunch"}, "Overlap: 12:00 .. 12:30 Work, Lunch"},
        // One overlap while two or more cover it, naming every record in it
        // in start order.
        {{"10:30-11:30 Call", "09:00-11:00 Work", "10:00-12:00 Mail"},
         "Overlap: 10:00 .. 11:30 Work, Mail, Call"},
        {{"09:00-10:00 Work", "09:00-10:00 Mail", "11:00-12:00 Work"},
         "Overlap: 09:00 .. 10:00 Work, Mail; Gap: 10:00 .. 11:00"},
        // A record that lasts no time covers nothing and makes no gap.
        {{"09:00-10:00 Work", "12:00-12:00 Mail"}, ""},
        // A record running over midnight covers the day's end.
        {{"20:00-22:00 Work", "23:00-01:00 Night", "23:30-00:30 Call"},
         "Gap: 22:00 .. 23:00; Overlap: 23:30 .. 00:30 Night, Call"},
    };
    for (const Case& c : cases) {
        std::string given;
        for (const std::string& r : c.records)
            given += r + ", ";
        EXPECT_EQ(GapsText(c.records), c.expected) << given;
    }
}

TEST(GapsAndOverlaps, GivesItsStretchesAsMinutes) {
    const SmallDiary diary(
        {}, {{Dec(16), false, {"09:00-13:00 Work", "12:00-12:30 Lunch", "14:00-15:00 Work"}}});
    const std::vector<GapOrOverlap> found = GapsAndOverlaps(*diary.days.At<TTimeArray>(0));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, GapOrOverlap::Kind::Overlap);
    EXPECT_EQ(found[0].from, 12 * 60);
    EXPECT_EQ(found[0].to, 12 * 60 + 30);
    EXPECT_EQ(found[0].categories, (std::vector<std::string>{"Work", "Lunch"}));
    EXPECT_EQ(found[1].kind, GapOrOverlap::Kind::Gap);
    EXPECT_EQ(found[1].from, 13 * 60);
    EXPECT_EQ(found[1].to, 14 * 60);
    EXPECT_TRUE(found[1].categories.empty());
}

} // namespace
} // namespace zorvan
