// The day list in date order: "Sort Days by Date", its undo and redo, and the
// places where imported days go.
#include "data/dayorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/diaryedit.h"
#include "data/textforms.h"

namespace zorvan {
namespace {

// A day of December 2026, or a serial as it is, with a comment that names it.
struct DayOf {
    // Fractions below 31 are lost, because the cast in Serial cuts 14.75 to 14; a day with a time
    // of day must be given as a serial, as the fraction case does.
    double date; // day of the month, or a serial when above 31
    const char* name;
};

// Values up to 31 become the serial of that December day, and larger ones pass unchanged. That is
// how kNoDate and DateToSerial(2026, 12, 14) + 0.75 reach the diary as written.
double Serial(double date) {
    return date > 31 ? date : DateToSerial(2026, 12, static_cast<int>(date));
}

void AddDays(Diary& diary, const std::vector<DayOf>& days) {
    for (const DayOf& d : days) {
        // Days go in at the end in the order given, without sorting, so a case's list is also the
        // stored order.
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = Serial(d.date);
        day->Name = d.name;
    }
}

std::string Names(const TArray& days) {
    std::string names;
    for (const auto& item : days.Items)
        names += (names.empty() ? "" : " ") + item->Name;
    return names;
}

// Far above 31, so Serial hands it on untouched and DateOrder and DatePlaces have to cope with the
// raw number.
const double kNoDate = 1e300; // no calendar shows it

struct OrderCase {
    const char* name;
    std::vector<DayOf> days;
    const char* sorted; // the names in date order
    // True also when equal dates stand side by side, since a sort that keeps their order would
    // move nothing.
    bool inOrder;
};

const OrderCase kOrderCases[] = {
    {"no days", {}, "", true},
    {"one day", {{14, "a"}}, "a", true},
    {"in order", {{14, "a"}, {15, "b"}, {16, "c"}}, "a b c", true},
    {"a day added late", {{14, "a"}, {16, "c"}, {15, "b"}}, "a b c", false},
    {"imported days after newer ones", {{20, "new"}, {3, "x"}, {4, "y"}}, "x y new", false},
    {"backwards", {{16, "c"}, {15, "b"}, {14, "a"}}, "a b c", false},
    {"days of one date keep their order",
     {{15, "b1"}, {14, "a"}, {15, "b2"}, {15, "b3"}},
     "a b1 b2 b3",
     false},
    {"one date twice, in order", {{14, "a1"}, {14, "a2"}}, "a1 a2", true},
    {"a serial's fraction is no part of its date",
     {{DateToSerial(2026, 12, 14) + 0.75, "a1"}, {14, "a2"}},
     "a1 a2",
     true},
    {"a date no calendar shows comes last", {{kNoDate, "bad"}, {14, "a"}}, "a bad", false},
};

TEST(DayOrder, DateOrderAndWhetherTheDaysAreInIt) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        Diary diary;
        AddDays(diary, c.days);
        EXPECT_EQ(DaysInDateOrder(diary.days), c.inOrder);
        std::string names;
        // DateOrder gives indices into the list, not days. For a, c, b dated 14, 16, 15 they are
        // 0, 2, 1, which read out as "a b c".
        for (int32_t i : DateOrder(diary.days))
            names += (names.empty() ? "" : " ") + diary.days.Items[i]->Name;
        EXPECT_EQ(names, c.sorted);
    }
}

struct PlaceCase {
    const char* name;
    std::vector<DayOf> days;
    std::vector<double> dates; // days of the month
    // One index for each date, counted in the list as it stands before any new day goes in. Dates
    // 3 and 20 in an empty diary both get 0. In the unsorted list 14, 20, 10, 25 both 12 and 22
    // get 3, because the last day not later than either is the 10th at index 2.
    std::vector<int32_t> places;
};

const PlaceCase kPlaceCases[] = {
    {"an empty diary", {}, {3, 20}, {0, 0}},
    {"after the last day", {{14, "a"}, {15, "b"}}, {20}, {2}},
    {"before the first day", {{14, "a"}, {15, "b"}}, {3}, {0}},
    {"between two days", {{14, "a"}, {16, "c"}}, {15}, {1}},
    {"after the days of its own date", {{14, "a"}, {15, "b1"}, {15, "b2"}, {16, "c"}}, {15}, {3}},
    {"after the last day not later, in an unsorted list",
     {{14, "a"}, {20, "late"}, {10, "early"}, {25, "z"}},
     {12, 22},
     {3, 3}},
    {"a date no calendar shows goes last", {{14, "a"}, {15, "b"}}, {kNoDate}, {2}},
};

TEST(DayOrder, PlacesOfNewDays) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        Diary diary;
        AddDays(diary, c.days);
        std::vector<double> dates;
        for (double d : c.dates)
            dates.push_back(Serial(d));
        EXPECT_EQ(DatePlaces(diary.days, dates), c.places);
    }
}

TEST(DayOrder, SortingIsOneStepUndoneAndRedoneByteForByte) {
    Diary diary;
    // The two days of the 15th have other days around them, so the result also shows that b1 stays
    // before b2.
    AddDays(diary, {{20, "new"}, {15, "b1"}, {3, "x"}, {15, "b2"}});
    // Raw pointers to "new" and "b1", taken before the sort. Afterwards "new" must be found at
    // index 3 and "b1" again at index 1; copies with equal contents would fail the pointer
    // comparison.
    const std::vector<const TField*> objects = {diary.days.Items[0].get(),
                                                diary.days.Items[1].get()};
    DiaryEditor editor(diary);
    int told = 0;
    editor.Changed = [&] { ++told; };
    const std::string before = SaveTablesToBytes(diary);

    ASSERT_TRUE(editor.SortDaysByDate());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Names(diary.days), "x b1 b2 new");
    EXPECT_EQ(editor.UndoText(), "Undo Sort Days by Date");
    const std::string after = SaveTablesToBytes(diary);
    // The same day objects, moved: the windows' references stay good.
    EXPECT_EQ(diary.days.Items[3].get(), objects[0]);
    EXPECT_EQ(diary.days.Items[1].get(), objects[1]);

    ChangePlace place = editor.Undo();
    // A sort moves days but adds and removes none, so the place reports a new order with an
    // unchanged count.
    EXPECT_TRUE(place.DaysReordered);
    EXPECT_FALSE(place.DayCountChanged);
    EXPECT_EQ(place.Part, ChangePlace::Table::Days);
    EXPECT_EQ(SaveTablesToBytes(diary), before);
    EXPECT_EQ(editor.RedoText(), "Redo Sort Days by Date");
    // Undo calls Changed as the sort did, so the count goes from 1 to 2, and Redo brings it to 3.
    EXPECT_EQ(told, 2);

    place = editor.Redo();
    EXPECT_TRUE(place.DaysReordered);
    EXPECT_EQ(SaveTablesToBytes(diary), after);
    EXPECT_EQ(told, 3);
}

TEST(DayOrder, SortingDaysInOrderKeepsNoStep) {
    Diary diary;
    // The equal dates of b1 and b2 must not count as out of order, or this sort would record a
    // step that moves nothing.
    AddDays(diary, {{14, "a"}, {15, "b1"}, {15, "b2"}});
    DiaryEditor editor(diary);
    int told = 0;
    editor.Changed = [&] { ++told; };
    const std::string before = SaveTablesToBytes(diary);
    // False means that no day had to move: the bytes stay, no undo step is kept and Changed is not
    // called.
    EXPECT_FALSE(editor.SortDaysByDate());
    EXPECT_EQ(SaveTablesToBytes(diary), before);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(told, 0);
}

} // namespace
} // namespace zorvan
