/*
 * Checks the stored object classes: arrays that create their own items, the lookups by name and
 * date, and the copying, clearing and resetting of what they hold. Items are made by Add, which
 * returns an index, and then reached through Get as a plain field or through At as the wanted
 * class. Most tests fill objects this way, apply one operation and look at what changed and what
 * had to stay. A day carries a second array, Totals, beside its own records, and Assign and Clear
 * have to deal with both.
 */
#include "data/util.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

// The item is created inside the table and the returned pointer refers to it there, so the caller
// can go on changing the stored item. Names are not checked for duplicates.
TCategory* AddCategory(TArray& table, const std::string& name, int32_t weight = 0,
                       const std::string& comment = "") {
    auto* c = table.At<TCategory>(table.Add());
    c->Name = name;
    c->Weight = weight;
    c->Comment = comment;
    return c;
}

// Lists the names in array order, so one comparison shows both the contents and the order after a
// move or deletion.
std::vector<std::string> Names(const TArray& a) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < a.Count(); ++i)
        out.push_back(a.Get(i)->Name);
    return out;
}

TEST(StoredObjects, ArraysCreateItemsOfTheirItemClassOnly) {
    TArray categories(&TCategory::Class);
    EXPECT_EQ(categories.Add(), 0);
    EXPECT_EQ(categories.Add(), 1);
    EXPECT_NE(dynamic_cast<TCategory*>(categories.Get(1)), nullptr);
    EXPECT_EQ(dynamic_cast<TCategoryData*>(categories.Get(1)), nullptr);

    TDays days;
    auto* day = days.At<TTimeArray>(days.Add());
    // The detour through TField makes the cast a real check at run time; casting a TTimeArray
    // pointer to its own type would succeed whatever the object is.
    ASSERT_NE(dynamic_cast<TTimeArray*>(static_cast<TField*>(day)), nullptr);
    ASSERT_NE(day->Totals, nullptr);
    EXPECT_EQ(day->Totals->Count(), 0);
    auto* record = dynamic_cast<TRecord*>(day->Get(day->Add()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Name, "");
    EXPECT_EQ(record->Start, 0);
    // The two arrays of a day differ in item class: the day itself creates records, its Totals
    // create category figures.
    auto* total = dynamic_cast<TCategoryData*>(day->Totals->Get(day->Totals->Add()));
    EXPECT_NE(total, nullptr);
}

// Moving the first item up or the last one down is ignored like a bad index. Exchange needs both
// indexes valid: with 0 and 3 in an array of three, nothing moves.
TEST(StoredObjects, GetDeleteExchangeOutOfRangeChangeNothing) {
    TArray a(&TCategory::Class);
    for (const char* n : {"a", "b", "c"})
        AddCategory(a, n);
    EXPECT_EQ(a.Get(-1), nullptr);
    EXPECT_EQ(a.Get(3), nullptr);
    a.Delete(-1);
    a.Delete(3);
    a.MoveUp(0);
    a.MoveDown(2);
    a.Exchange(1, 1);
    a.Exchange(0, 3);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"a", "b", "c"}));

    a.MoveDown(0);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"b", "a", "c"}));
    a.MoveUp(2);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"b", "c", "a"}));
    a.Delete(0);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"c", "a"}));
    a.Delete(1);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"c"}));
}

// Case and trailing blanks count, and -1 means not found, also in an empty array.
TEST(StoredObjects, IndexOfIsExactAndFirstMatchWins) {
    TArray a(&TCategory::Class);
    EXPECT_EQ(a.IndexOf(""), -1);
    AddCategory(a, "Work");
    AddCategory(a, "Sleep");
    AddCategory(a, "Work");
    EXPECT_EQ(a.IndexOf("Work"), 0);
    EXPECT_EQ(a.IndexOf("work"), -1);
    EXPECT_EQ(a.IndexOf("Work "), -1);
    EXPECT_EQ(a.IndexOf("Sleep"), 1);
}

TEST(StoredObjects, DaysByDateAndTheirRange) {
    TDays days;
    // With no days the first date is greater than the last, which no filled table can show.
    EXPECT_EQ(days.FirstDate(), 2147483647.0);
    EXPECT_EQ(days.LastDate(), -2147483647.0);
    // The dates are neither sorted nor unique, so the range must come from looking at all of them,
    // not from the first and last item.
    for (double d : {37316.5, 37316.0, 37310.0, 37316.0, 37400.0}) {
        days.At<TTimeArray>(days.Add())->Date = d;
    }
    // 37316.5 at index 0 is passed over because the comparison is exact; of the two days dated
    // 37316.0, the one at index 1 comes first.
    EXPECT_EQ(days.IndexOfDate(37316), 1);
    EXPECT_EQ(days.IndexOfDate(37317), -1);
    EXPECT_EQ(days.FirstDate(), 37310.0);
    EXPECT_EQ(days.LastDate(), 37400.0);

    TDays fractional;
    fractional.At<TTimeArray>(fractional.Add())->Date = 100.25;
    EXPECT_EQ(fractional.IndexOfDate(100), -1);
}

// A refused source leaves the target as it was. What is accepted depends on the target's class: a
// record is foreign to a category but good enough for a plain field.
TEST(StoredObjects, AssignRefusesNullAndForeignClasses) {
    TCategory cat;
    cat.Name = "Work";
    cat.Comment = "job";
    cat.Weight = 50;
    TRecord record;
    record.Name = "Other";
    cat.Assign(nullptr);
    cat.Assign(&record);
    EXPECT_EQ(cat.Name, "Work");
    EXPECT_EQ(cat.Comment, "job");
    EXPECT_EQ(cat.Weight, 50);

    TCombined combined;
    combined.Members = {"x"};
    combined.Name = "C";
    combined.Assign(&cat); // a compound takes only a compound
    EXPECT_EQ(combined.Name, "C");
    EXPECT_EQ(combined.Members.size(), 1u);

    TCategoryData data;
    data.Duration = 99;
    data.Assign(&cat);
    EXPECT_EQ(data.Name, "Work");
    EXPECT_EQ(data.Comment, "job");
    EXPECT_EQ(data.Weight, 50);
    // A plain category has no duration to give, so the old 99 is set to zero instead of being left
    // beside the new name.
    EXPECT_EQ(data.Duration, 0);

    combined.Duration = 7;
    combined.Weight = 3;
    // A compound does bring a duration, so this time the 7 arrives.
    data.Assign(&combined);
    EXPECT_EQ(data.Duration, 7);
    EXPECT_EQ(data.Name, "C");

    // A plain field copies the name of anything.
    TField field;
    field.Assign(&record);
    EXPECT_EQ(field.Name, "Other");
}

TEST(StoredObjects, ArrayAssignIsADeepCopyInItsOwnItemClass) {
    TArray compounds(&TCombined::Class);
    auto* c = compounds.At<TCombined>(compounds.Add());
    c->Name = "Body";
    c->Weight = 20;
    c->Duration = 5;
    c->Members = {"Sport", "Sleep", "Sport"};
    TArray copy(&TCombined::Class);
    AddCategory(copy, "stale"); // replaced by the copy
    copy.Assign(&compounds);
    ASSERT_EQ(copy.Count(), 1);
    auto* cc = copy.At<TCombined>(0);
    // Different addresses show that the item was copied, not shared; the later push_back on the
    // source must therefore leave the copy with three members.
    EXPECT_NE(cc, c);
    EXPECT_EQ(cc->Name, "Body");
    EXPECT_EQ(cc->Members, c->Members);
    EXPECT_EQ(cc->Duration, 5);
    c->Members.push_back("x");
    EXPECT_EQ(cc->Members.size(), 3u);

    // Items take this array's class whatever the source's class is.
    TReport totals(&TCategoryData::Class);
    totals.Duration = 10;
    totals.Value = 1.5f;
    totals.Assign(&compounds);
    ASSERT_EQ(totals.Count(), 1);
    EXPECT_EQ(dynamic_cast<TCombined*>(totals.Get(0)), nullptr);
    EXPECT_EQ(totals.At<TCategoryData>(0)->Duration, 5);
    // Assign starts with Clear, so the report's own figures are not copied.
    TReport source(&TCategoryData::Class);
    source.Duration = 4;
    source.Value = 2.0f;
    totals.Assign(&source);
    EXPECT_EQ(totals.Duration, 0);
    EXPECT_EQ(totals.Value, 0.0f);
}

// Only the name and the records are carried over. Code that copies a day has to set its date and
// closed state itself, and the copy's totals start empty.
TEST(StoredObjects, DayAssignLeavesTheCopyOpenAndUndated) {
    TTimeArray day;
    day.Name = "trip";
    day.Closed = true;
    day.Date = 37316;
    day.At<TRecord>(day.Add())->Name = "Work";
    day.Totals->Add();
    TTimeArray copy;
    copy.Assign(&day);
    EXPECT_EQ(copy.Name, "trip");
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_FALSE(copy.Closed);
    EXPECT_EQ(copy.Date, 0.0);
    EXPECT_EQ(copy.Totals->Count(), 0);
}

TEST(StoredObjects, ClearOfADayKeepsItsTotalsObject) {
    TTimeArray day;
    // Kept to compare addresses later: Clear must empty the totals in place, so that pointers to
    // them stay valid.
    TReport* totals = day.Totals.get();
    day.Add();
    totals->Add();
    totals->Duration = 5;
    day.Closed = true;
    day.Date = 3;
    day.Clear();
    EXPECT_EQ(day.Count(), 0);
    EXPECT_EQ(day.Totals.get(), totals);
    EXPECT_EQ(totals->Count(), 0);
    EXPECT_EQ(totals->Duration, 0);
    EXPECT_FALSE(day.Closed);
    EXPECT_EQ(day.Date, 0.0);
}

// Unlike Clear, Reset leaves the items in place. The pointer taken before it is still used
// afterwards, and the weight, being a setting and not a figure, survives.
TEST(StoredObjects, ResetKeepsTheRowsButZeroesTheFigures) {
    TReport r(&TCategoryData::Class);
    auto* item = r.At<TCategoryData>(r.Add());
    item->Name = "A";
    item->Weight = 10;
    item->Duration = 30;
    r.Duration = 30;
    r.Value = 10.0f;
    r.Reset();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(item->Name, "A");
    EXPECT_EQ(item->Weight, 10);
    EXPECT_EQ(item->Duration, 0);
    EXPECT_EQ(r.Duration, 0);
    EXPECT_EQ(r.Value, 0.0f);
}

// A null file is reported by the return value, and the object keeps what it held.
TEST(StoredObjects, LoadAndSaveRefuseTheInvalidFile) {
    TCategory c;
    c.Name = "x";
    EXPECT_FALSE(c.Load(nullptr));
    EXPECT_FALSE(c.Save(nullptr));
    EXPECT_EQ(c.Name, "x");
    TDays days;
    EXPECT_FALSE(days.Load(nullptr));
}

} // namespace
} // namespace zorvan
