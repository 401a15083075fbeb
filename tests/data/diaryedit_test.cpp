// The one place that changes the diary, and its undo and redo: every kind of
// change taken back and done again, compared as the bytes that are saved.
#include "data/diaryedit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calculation/calculate.h"
#include "data/textforms.h"

namespace zorvan {
namespace {

// Times are minutes after midnight: 540 to 600 shows as "09:00 .. 10:00" in the undo texts. Only
// the fields that a user enters are set; Duration is left to CalculateDay.
std::unique_ptr<TRecord> Record(const std::string& category, int32_t start, int32_t stop,
                                const std::string& comment = "") {
    auto r = std::make_unique<TRecord>();
    r->Name = category;
    r->Start = start;
    r->Stop = stop;
    r->Comment = comment;
    return r;
}

// Work (50) and Play (-20); an open day 14.12.26 with three records, a closed
// day 15.12.26, an open day 16.12.26 without records; one compound.
void Fill(Diary& diary) {
    // The categories come first because CalculateDay needs them further down. Work gets index 0
    // and Play index 1, which the category change in Kinds builds on.
    for (auto [name, weight] : {std::pair<const char*, int>{"Work", 50}, {"Play", -20}}) {
        auto* c = diary.categories.At<TCategory>(diary.categories.Add());
        c->Name = name;
        c->Weight = weight;
    }
    // The days get the indices 0, 1 and 2 for the 14th, 15th and 16th; the changes and expected
    // places in the tests use these numbers.
    for (int d = 14; d <= 16; ++d) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2026, 12, d);
        day->Name = "day " + std::to_string(d);
        if (d == 16) continue;
        int32_t start = 540;
        // "Gone" is in no category table, so every filled day also has a record whose category is
        // missing. The records follow each other from 540, 600 and 660, an hour each.
        for (const char* category : {"Work", "Play", "Gone"}) {
            day->Get(day->Add())->Assign(Record(category, start, start + 60, category).get());
            start += 60;
        }
        if (d == 15) CalculateDay(*day, diary.categories);
    }
    auto* compound = diary.compounds.At<TCombined>(diary.compounds.Add());
    compound->Name = "Life";
    compound->Members = {"Work", "Play"};
}

void Calculate(TTimeArray& day, const Diary& diary) {
    CalculateDay(day, diary.categories);
}

// One kind of change with what the editor must say about it. The change runs on a diary fresh from
// Fill, so its indices refer to that content.
struct Kind {
    const char* name;
    std::function<void(DiaryEditor&, Diary&)> change;
    // Has to begin with "Undo", since the test skips four characters to build the text expected
    // for the redo.
    const char* undoText;
    // -1 stands for no such day or record. After a new day is undone, Day is -1 and OtherDay is 3,
    // the index it had; after the redo Day is 3 and OtherDay is -1. An exchange fills both: day 1
    // moved up gives 0 and 1 after the redo, and 1 and 0 after the undo.
    ChangePlace afterUndo; // Part, Day, Record, OtherDay, DayCountChanged
    ChangePlace afterRedo;
};

using T = ChangePlace::Table;

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"new day",
         [](DiaryEditor& e, Diary&) { e.AddDay(DateToSerial(2026, 12, 20), "new"); },
         "Undo New Day 20.12.26",
         {T::Days, -1, -1, 3, true},
         {T::Days, 3, -1, -1, true}},
        {"edit day",
         [](DiaryEditor& e, Diary&) { e.SetDay(0, DateToSerial(2026, 12, 21), "moved"); },
         "Undo Edit Day 21.12.26",
         {T::Days, 0, -1, -1, false},
         {T::Days, 0, -1, -1, false}},
        {"delete day",
         [](DiaryEditor& e, Diary&) { e.DeleteDay(0); },
         "Undo Delete Day 14.12.26",
         {T::Days, 0, -1, -1, true},
         {T::Days, -1, -1, 0, true}},
        {"day up",
         [](DiaryEditor& e, Diary&) { e.ExchangeDays(1, 0); },
         "Undo Day Up 15.12.26",
         {T::Days, 1, -1, 0, false},
         {T::Days, 0, -1, 1, false}},
        {"day down",
         [](DiaryEditor& e, Diary&) { e.ExchangeDays(1, 2); },
         "Undo Day Down 15.12.26",
         {T::Days, 1, -1, 2, false},
         {T::Days, 2, -1, 1, false}},
        {"add record",
         [](DiaryEditor& e, Diary&) { e.AddRecord(0, *Record("Work", 720, 750, "lunch")); },
         "Undo Add Record 12:00 .. 12:30",
         {T::Days, 0, -1, -1, false},
         {T::Days, 0, 3, -1, false}},
        {"insert record",
         [](DiaryEditor& e, Diary&) { e.InsertRecord(0, 1, *Record("Work", 630, 640, "x")); },
         "Undo Add Record 10:30 .. 10:40",
         {T::Days, 0, -1, -1, false},
         {T::Days, 0, 1, -1, false}},
        {"edit record",
         [](DiaryEditor& e, Diary&) { e.SetRecord(0, 1, *Record("Work", 600, 615, "x")); },
         "Undo Edit Record 10:00 .. 10:15",
         {T::Days, 0, 1, -1, false},
         {T::Days, 0, 1, -1, false}},
        {"delete record",
         [](DiaryEditor& e, Diary&) { e.DeleteRecord(0, 0); },
         "Undo Delete Record 09:00 .. 10:00",
         {T::Days, 0, 0, -1, false},
         {T::Days, 0, -1, -1, false}},
        {"record up",
         [](DiaryEditor& e, Diary&) { e.ExchangeRecords(0, 2, 1); },
         "Undo Record Up 11:00 .. 12:00",
         {T::Days, 0, 2, -1, false},
         {T::Days, 0, 1, -1, false}},
        {"record down",
         [](DiaryEditor& e, Diary&) { e.ExchangeRecords(0, 0, 1); },
         "Undo Record Down 09:00 .. 10:00",
         {T::Days, 0, 0, -1, false},
         {T::Days, 0, 1, -1, false}},
        {"calculate",
         [](DiaryEditor& e, Diary& d) {
             // The calculation is handed in as a function that gets the day. It takes the
             // categories from the diary under test, which is why the lambda holds a reference to
             // it.
             e.CloseDay(0, [&d](TTimeArray& day) { Calculate(day, d); });
         },
         "Undo Calculate 14.12.26",
         {T::Days, 0, -1, -1, false},
         {T::Days, 0, -1, -1, false}},
        {"reopen",
         [](DiaryEditor& e, Diary&) { e.ReopenDay(1); },
         "Undo Reopen 15.12.26",
         {T::Days, 1, -1, -1, false},
         {T::Days, 1, -1, -1, false}},
        {"categories",
         [](DiaryEditor& e, Diary& d) {
             // The edit is made on a copy and handed over whole, so reordering and adding are one
             // step: Work, Play becomes Play, Work, Sleep. ReplaceTable is told which table to
             // change by its first argument.
             TArray work(&TCategory::Class);
             work.Assign(&d.categories);
             work.MoveDown(0);
             work.At<TCategory>(work.Add())->Name = "Sleep";
             e.ReplaceTable(d.categories, work);
         },
         "Undo Edit Categories",
         {T::Categories, -1, -1, -1, false},
         {T::Categories, -1, -1, -1, false}},
        {"compounds",
         [](DiaryEditor& e, Diary& d) {
             TArray work(&TCombined::Class);
             work.Assign(&d.compounds);
             // The compound "Life" goes from Work and Play to Work alone, a change inside an entry
             // while the number of entries stays.
             work.At<TCombined>(0)->Members.pop_back();
             e.ReplaceTable(d.compounds, work);
         },
         "Undo Edit Compound Categories",
         {T::Compounds, -1, -1, -1, false},
         {T::Compounds, -1, -1, -1, false}},
    };
    return kinds;
}

// Compares field by field so that a failure names the field that differs. DaysReordered is not
// compared here; the sort, which sets it, has its own test in dayorder_test.cpp.
void ExpectPlace(const ChangePlace& got, const ChangePlace& want) {
    EXPECT_EQ(got.Part, want.Part);
    EXPECT_EQ(got.Day, want.Day);
    EXPECT_EQ(got.Record, want.Record);
    EXPECT_EQ(got.OtherDay, want.OtherDay);
    EXPECT_EQ(got.DayCountChanged, want.DayCountChanged);
}

TEST(DiaryEditor, EveryKindOfChangeIsUndoneAndRedoneByteForByte) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Diary diary;
        Fill(diary);
        DiaryEditor editor(diary);
        int told = 0;
        editor.Changed = [&] { ++told; };
        const std::string before = SaveTablesToBytes(diary);
        kind.change(editor, diary);
        const std::string after = SaveTablesToBytes(diary);
        // A change that left the bytes alone would make the undo comparison below pass without
        // proving anything, so the test stops here.
        ASSERT_NE(after, before);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(editor.UndoText(), kind.undoText);
        // With nothing to redo the text is the bare word, without the name of a change.
        EXPECT_EQ(editor.RedoText(), "Redo");

        ExpectPlace(editor.Undo(), kind.afterUndo);
        EXPECT_EQ(SaveTablesToBytes(diary), before);
        EXPECT_EQ(told, 2) << "an undo is saved like any change";
        EXPECT_FALSE(editor.CanUndo());
        // Adding 4 steps over "Undo", so "Undo New Day 20.12.26" gives "Redo New Day 20.12.26".
        // The name of the change must stay the same in both directions.
        EXPECT_EQ(editor.RedoText(), std::string("Redo") + (kind.undoText + 4));

        ExpectPlace(editor.Redo(), kind.afterRedo);
        EXPECT_EQ(SaveTablesToBytes(diary), after);
        EXPECT_EQ(told, 3);
        EXPECT_EQ(editor.UndoText(), kind.undoText);
        EXPECT_FALSE(editor.CanRedo());
    }
}

TEST(DiaryEditor, UndoOfCalculateReopensTheDayAsItWas) {
    Diary diary;
    Fill(diary);
    DiaryEditor editor(diary);
    auto* day = diary.days.At<TTimeArray>(0);
    editor.CloseDay(0, [&diary](TTimeArray& d) { Calculate(d, diary); });
    ASSERT_TRUE(day->Closed);
    editor.Undo();
    // The same object, so the windows' references to it stay good.
    EXPECT_EQ(diary.days.At<TTimeArray>(0), day);
    EXPECT_FALSE(day->Closed);
    // The results of the calculation have to go as well as the closed mark: no totals, and a
    // record duration back at 0.
    EXPECT_EQ(day->Totals->Count(), 0);
    EXPECT_EQ(day->At<TRecord>(0)->Duration, 0);
}

TEST(DiaryEditor, TenMixedChangesAreUndoneToTheStartAndRedoneToTheEnd) {
    Diary diary;
    Fill(diary);
    DiaryEditor editor(diary);
    // Starts with the state before any change, so it ends one longer than texts: change number i,
    // counted from 1, leads from states[i - 1] to states[i] and has its text in texts[i - 1].
    std::vector<std::string> states = {SaveTablesToBytes(diary)};
    std::vector<std::string> texts;
    // Each change builds on the one before it: a day added, then filled,
    // moved, closed, and the tables changed around it.
    const std::vector<std::function<void()>> changes = {
        [&] { editor.AddDay(DateToSerial(2026, 12, 20), "new"); },
        [&] { editor.AddRecord(3, *Record("Work", 480, 600)); },
        [&] { editor.AddRecord(3, *Record("Play", 600, 660)); },
        [&] { editor.ExchangeRecords(3, 1, 0); },
        [&] { editor.SetRecord(3, 1, *Record("Work", 420, 480, "early")); },
        [&] { editor.ExchangeDays(3, 2); },
        [&] { editor.CloseDay(2, [&](TTimeArray& d) { Calculate(d, diary); }); },
        [&] { editor.DeleteDay(0); },
        [&] { editor.ReplaceTable(diary.categories, TArray(&TCategory::Class)); },
        [&] { editor.SetDay(0, DateToSerial(2027, 1, 1), "renamed"); },
    };
    // The indices follow from the changes before. The new day comes in at 3 and gets its records
    // there, moves to 2 and is closed at 2 while the categories still exist. Deleting day 0 then
    // makes the 15th the first day, and that is the one renamed at the end.
    for (const auto& change : changes) {
        change();
        states.push_back(SaveTablesToBytes(diary));
        texts.push_back(editor.UndoText());
        ASSERT_NE(states.back(), states[states.size() - 2]) << texts.back();
    }
    // Counts from 10 down to 1 and uses i - 1 inside, because an unsigned counter can't go below 0
    // to end the loop.
    for (size_t i = changes.size(); i > 0; --i) {
        EXPECT_EQ(editor.UndoText(), texts[i - 1]);
        editor.Undo();
        EXPECT_EQ(SaveTablesToBytes(diary), states[i - 1]) << "after undoing " << texts[i - 1];
    }
    EXPECT_FALSE(editor.CanUndo());
    // An undo with an empty history is allowed: it returns a place with Day -1 and leaves the
    // bytes as they are.
    EXPECT_EQ(editor.Undo().Day, -1) << "nothing left: nothing happens";
    EXPECT_EQ(SaveTablesToBytes(diary), states[0]);
    for (size_t i = 1; i <= changes.size(); ++i) {
        editor.Redo();
        EXPECT_EQ(SaveTablesToBytes(diary), states[i]) << "after redoing " << texts[i - 1];
    }
    EXPECT_FALSE(editor.CanRedo());
}

TEST(DiaryEditor, ANewChangeAfterUndoDropsWhatCouldHaveBeenRedone) {
    Diary diary;
    Fill(diary);
    DiaryEditor editor(diary);
    editor.DeleteRecord(0, 0);
    // The same index again, but another record: after the first deletion the one from 10:00 has
    // moved up to 0. The undo below brings that one back and makes its deletion the step to redo.
    editor.DeleteRecord(0, 0);
    editor.Undo();
    ASSERT_TRUE(editor.CanRedo());
    // The new change takes the place of the undone deletion. The first deletion stays below it, so
    // one more undo brings "09:00 .. 10:00" back as the next text.
    editor.SetDay(1, DateToSerial(2027, 2, 2), "");
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_EQ(editor.RedoText(), "Redo");
    EXPECT_EQ(editor.UndoText(), "Undo Edit Day 02.02.27");
    editor.Undo();
    EXPECT_EQ(editor.UndoText(), "Undo Delete Record 09:00 .. 10:00");
    EXPECT_EQ(editor.RedoText(), "Redo Edit Day 02.02.27");
}

TEST(DiaryEditor, AConfirmedChangeThatChangesNothingIsSavedButNotKept) {
    Diary diary;
    Fill(diary);
    DiaryEditor editor(diary);
    int told = 0;
    editor.Changed = [&] { ++told; };
    const auto* day = diary.days.At<TTimeArray>(0);
    // Each of the three calls passes values equal to those already there: the day's own date and
    // name, the record itself, and a full copy of the categories.
    editor.SetDay(0, day->Date, day->Name);
    editor.SetRecord(0, 0, *day->At<TRecord>(0));
    TArray same(&TCategory::Class);
    same.Assign(&diary.categories);
    editor.ReplaceTable(diary.categories, same);
    // Changed is called for each confirmed edit even without a difference, unlike a sort that
    // finds the days in order. No step is kept, as undoing it would show the user no effect.
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.UndoText(), "Undo");
}

} // namespace
} // namespace zorvan
