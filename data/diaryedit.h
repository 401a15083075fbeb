#pragma once
// The one place where the diary's tables change while the program runs. The
// windows ask for each change the user confirmed here, and every change ends
// in Changed, which the main window turns into a save: a change cannot be
// made without being saved.
//
// Each change is kept as a step that can be undone and redone for the rest
// of the run. A step holds the stream form of only what the change touched
// (one day, or one table) as it was before and after, never the whole
// diary, so a long run of changes on a large diary stays small, and putting
// a step back writes exactly the bytes that were there.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/util.h"

namespace zorvan {

// Where a change took place: what the windows show after it was undone or
// redone.
struct ChangePlace {
    enum class Table { Categories, Days, Compounds };
    Table Part = Table::Days;
    int32_t Day = -1;    // the day to select, -1 for none
    int32_t Record = -1; // the record of that day to select, -1 for none
    // A second day whose row changed: the one exchanged with Day, or the one
    // removed; -1 for none.
    int32_t OtherDay = -1;
    // True when days were added or removed: the day list is built anew.
    bool DayCountChanged = false;
    // True when the days were put in another order: every row may have
    // changed, so the day list is built anew.
    bool DaysReordered = false;
};

class DiaryEditor {
  public:
    explicit DiaryEditor(Diary& diary) : diary_(diary) {}
    DiaryEditor(const DiaryEditor&) = delete;
    DiaryEditor& operator=(const DiaryEditor&) = delete;

    // Told after every change of the tables, undo and redo included.
    std::function<void()> Changed;

    // ---- days ----
    // Appends a new open day; returns its index.
    int32_t AddDay(double date, const std::string& name);
    void SetDay(int32_t day, double date, const std::string& name);
    void DeleteDay(int32_t day);
    // Exchanges two days of the day table ("Day Up" and "Day Down").
    void ExchangeDays(int32_t day, int32_t other);
    // Puts the days in date order ("Sort Days by Date"); days of one date
    // keep their order. False, and nothing kept, when they were in order.
    bool SortDaysByDate();
    // Closes a day with calculate (the day calculation, handed in because it
    // lives above the stored objects).
    void CloseDay(int32_t day, const std::function<void(TTimeArray&)>& calculate);
    // Opens a closed day again: its totals and the minutes and weights its
    // records were given go, to be calculated anew at the next Calculate!.
    void ReopenDay(int32_t day);

    // ---- records of one day ----
    // Appends a copy of record to the day; returns its index.
    int32_t AddRecord(int32_t day, const TRecord& record);
    // Puts a copy of record at index of the day, the records from there on
    // one further (a record split in two keeps its halves side by side).
    void InsertRecord(int32_t day, int32_t index, const TRecord& record);
    void SetRecord(int32_t day, int32_t index, const TRecord& record);
    void DeleteRecord(int32_t day, int32_t index);
    void ExchangeRecords(int32_t day, int32_t index, int32_t other);

    // ---- whole tables ----
    // What the category and compound dialogs commit on Ok: table (the
    // diary's category or compound table) becomes a deep copy of with.
    void ReplaceTable(TArray& table, const TArray& with);

    // ---- undo and redo ----
    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // "Undo Delete Record 09:00 .. 10:00", or "Undo" when there is nothing.
    std::string UndoText() const;
    std::string RedoText() const;
    // Puts the diary back to the state before the latest change (after the
    // latest undone one); returns where it happened. Nothing to do: the
    // place has no day and nothing changes.
    ChangePlace Undo();
    ChangePlace Redo();
    // Forgets every step: after the tables were replaced by what another
    // writer saved, a step could put a day back over one that changed
    // beneath it, or at a place where another day now stands.
    void ClearHistory();
    // The memory the steps hold, for the benchmark.
    size_t HistoryBytes() const;

  private:
    enum class Kind { DayChanged, DayAdded, DayDeleted, DaysExchanged, DaysSorted, TableChanged };
    struct Step {
        Kind kind = Kind::DayChanged;
        std::string what;
        int32_t day = -1;   // the day changed, added, deleted or moved
        int32_t other = -1; // the day exchanged with it
        ChangePlace::Table table = ChangePlace::Table::Days;
        std::string before, after; // stream form of the day or the table
        int32_t recordBefore = -1; // the record to select after undo
        int32_t recordAfter = -1;  // the record to select after redo
        // The days' order after sorting: the index each one had before. The
        // days themselves stay as they are, so the step holds no bytes.
        std::vector<int32_t> order;
    };

    TTimeArray* Day(int32_t day) const { return diary_.days.At<TTimeArray>(day); }
    TArray& Table(ChangePlace::Table table) const;
    // Changes one day through change, kept as a step when it changed anything.
    void ChangeDay(int32_t day, std::string what, int32_t recordBefore, int32_t recordAfter,
                   const std::function<void(TTimeArray&)>& change);
    void Keep(Step step);
    ChangePlace Apply(const Step& step, bool forward);

    Diary& diary_;
    std::vector<Step> done_;   // the latest change last
    std::vector<Step> undone_; // the latest undone change last
};

} // namespace zorvan
