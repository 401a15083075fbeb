#include "data/diaryedit.h"

namespace zorvan {

void DiaryEditor::Done() {
    if (Changed) Changed();
}

int32_t DiaryEditor::AddDay(double date, const std::string& name) {
    const int32_t index = diary_.days.Add();
    TTimeArray* day = Day(index);
    day->Date = date;
    day->Name = name;
    Done();
    return index;
}

void DiaryEditor::SetDay(int32_t day, double date, const std::string& name) {
    Day(day)->Date = date;
    Day(day)->Name = name;
    Done();
}

void DiaryEditor::DeleteDay(int32_t day) {
    diary_.days.Delete(day);
    Done();
}

void DiaryEditor::ExchangeDays(int32_t day, int32_t other) {
    diary_.days.Exchange(day, other);
    Done();
}

void DiaryEditor::CloseDay(int32_t day, const std::function<void(TTimeArray&)>& calculate) {
    calculate(*Day(day));
    Done();
}

int32_t DiaryEditor::AddRecord(int32_t day, const TRecord& record) {
    const int32_t index = Day(day)->Add();
    Day(day)->Get(index)->Assign(&record);
    Done();
    return index;
}

void DiaryEditor::SetRecord(int32_t day, int32_t index, const TRecord& record) {
    Day(day)->Get(index)->Assign(&record);
    Done();
}

void DiaryEditor::DeleteRecord(int32_t day, int32_t index) {
    Day(day)->Delete(index);
    Done();
}

void DiaryEditor::ExchangeRecords(int32_t day, int32_t index, int32_t other) {
    Day(day)->Exchange(index, other);
    Done();
}

void DiaryEditor::ReplaceTable(TArray& table, const TArray& with) {
    table.Assign(&with);
    Done();
}

} // namespace zorvan
