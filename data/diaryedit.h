#pragma once
// The one place where the diary's tables change while the program runs. The
// windows ask for each change the user confirmed here, and every change ends
// in Changed, which the main window turns into a save: a change cannot be
// made without being saved.
#include <cstdint>
#include <functional>
#include <string>

#include "data/datafile.h"
#include "data/util.h"

namespace zorvan {

class DiaryEditor {
  public:
    explicit DiaryEditor(Diary& diary) : diary_(diary) {}
    DiaryEditor(const DiaryEditor&) = delete;
    DiaryEditor& operator=(const DiaryEditor&) = delete;

    // Told after every change of the tables.
    std::function<void()> Changed;

    // ---- days ----
    // Appends a new open day; returns its index.
    int32_t AddDay(double date, const std::string& name);
    void SetDay(int32_t day, double date, const std::string& name);
    void DeleteDay(int32_t day);
    // Exchanges two days of the day table.
    void ExchangeDays(int32_t day, int32_t other);
    // Closes a day with calculate (the day calculation, handed in because it
    // lives above the stored objects).
    void CloseDay(int32_t day, const std::function<void(TTimeArray&)>& calculate);

    // ---- records of one day ----
    // Appends a copy of record to the day; returns its index.
    int32_t AddRecord(int32_t day, const TRecord& record);
    void SetRecord(int32_t day, int32_t index, const TRecord& record);
    void DeleteRecord(int32_t day, int32_t index);
    void ExchangeRecords(int32_t day, int32_t index, int32_t other);

    // ---- whole tables ----
    // What the category and compound dialogs commit on Ok: table (the
    // diary's category or compound table) becomes a deep copy of with.
    void ReplaceTable(TArray& table, const TArray& with);

  private:
    TTimeArray* Day(int32_t day) const { return diary_.days.At<TTimeArray>(day); }
    void Done();

    Diary& diary_;
};

} // namespace zorvan
