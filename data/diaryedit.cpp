/*
 * Makes the edits to the diary's tables and keeps a Step for each one that altered something, so
 * that it can be undone and redone. Edits inside a day go through ChangeDay, which stores the
 * day's stream form before and after; adding, deleting, exchanging and sorting days and replacing
 * a table build their own steps. Keep puts a step on done_, and Undo and Redo move it between
 * done_ and undone_ while Apply carries it out. Steps name days by index, so they fit the diary
 * only when applied strictly in turn, with no day added, removed or moved outside the editor in
 * between.
 */
#include "data/diaryedit.h"

#include <algorithm>
#include <utility>

#include "data/dayorder.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// Reads object back from bytes it wrote itself, in place, so that every
// reference the windows hold to it stays good.
void Restore(TField& object, const std::string& bytes) {
    Reader reader(bytes.data(), bytes.size());
    object.Load(&reader);
}

// Puts the days in order (order[i] is the day that comes i-th), or back
// from it. The day objects move and never change, so the windows'
// references to them stay good.
void Reorder(TArray& days, const std::vector<int32_t>& order, bool forward) {
    // order must hold each index of days once, or some places end up null. With A, B, C and order
    // {2, 0, 1}, forward gives C, A, B; going back sends C to place 2, A to 0 and B to 1.
    auto& items = days.Items;
    std::vector<std::unique_ptr<TField>> moved(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (forward)
            moved[i] = std::move(items[order[i]]);
        else
            moved[order[i]] = std::move(items[i]);
    }
    items = std::move(moved);
}

std::string RecordTime(const TRecord& record) {
    return ClockText(record.Start) + " .. " + ClockText(record.Stop);
}

} // namespace

TArray& DiaryEditor::Table(ChangePlace::Table table) const {
    switch (table) {
    case ChangePlace::Table::Categories:
        return diary_.categories;
    case ChangePlace::Table::Compounds:
        return diary_.compounds;
    default:
        return diary_.days;
    }
}

// Called once the change is already in the diary. Changed comes last, so that whoever it tells
// finds the history up to date as well.
void DiaryEditor::Keep(Step step) {
    done_.push_back(std::move(step));
    // A new change makes what was undone before it unreachable.
    undone_.clear();
    // clear keeps the vector's storage, which HistoryBytes would go on counting.
    undone_.shrink_to_fit();
    if (Changed) Changed();
}

// change may alter only this day, since nothing else is stored for undo. recordBefore and
// recordAfter are the record indices that Apply reports after an undo and a redo; -1 stands for no
// record.
void DiaryEditor::ChangeDay(int32_t day, std::string what, int32_t recordBefore,
                            int32_t recordAfter, const std::function<void(TTimeArray&)>& change) {
    Step step;
    step.kind = Kind::DayChanged;
    step.what = std::move(what);
    step.day = day;
    step.recordBefore = recordBefore;
    step.recordAfter = recordAfter;
    step.before = StreamForm(*Day(day));
    change(*Day(day));
    step.after = StreamForm(*Day(day));
    // Ok on a dialog whose values were left as they were is saved as every
    // confirmed change is, but there is nothing to undo.
    if (step.after == step.before) {
        // Keep is passed by here, so what was undone can still be redone.
        if (Changed) Changed();
        return;
    }
    Keep(std::move(step));
}

int32_t DiaryEditor::AddDay(double date, const std::string& name) {
    const int32_t index = diary_.days.Add();
    TTimeArray* day = Day(index);
    day->Date = date;
    day->Name = name;
    Step step;
    step.kind = Kind::DayAdded;
    step.what = "New Day " + FormatDate(date);
    step.day = index;
    // Taken once date and name are set, so that a redo brings them back. No bytes are needed for
    // the undo, which just deletes the day.
    step.after = StreamForm(*day);
    Keep(std::move(step));
    return index;
}

void DiaryEditor::SetDay(int32_t day, double date, const std::string& name) {
    ChangeDay(day, "Edit Day " + FormatDate(date), -1, -1, [&](TTimeArray& d) {
        d.Date = date;
        d.Name = name;
    });
}

void DiaryEditor::DeleteDay(int32_t day) {
    Step step;
    step.kind = Kind::DayDeleted;
    // Text and bytes are taken before Delete, after which this index no longer means the same day.
    step.what = "Delete Day " + FormatDate(Day(day)->Date);
    step.day = day;
    step.before = StreamForm(*Day(day));
    diary_.days.Delete(day);
    Keep(std::move(step));
}

// Equal or out-of-range indices leave no step and no call of Changed. An exchange is its own
// inverse, so the two indices are enough to undo it.
void DiaryEditor::ExchangeDays(int32_t day, int32_t other) {
    if (day == other || day < 0 || other < 0 || day >= diary_.days.Count() ||
        other >= diary_.days.Count())
        return;
    Step step;
    step.kind = Kind::DaysExchanged;
    step.what = (other < day ? "Day Up " : "Day Down ") + FormatDate(Day(day)->Date);
    step.day = day;
    step.other = other;
    diary_.days.Exchange(day, other);
    Keep(std::move(step));
}

bool DiaryEditor::SortDaysByDate() {
    if (DaysInDateOrder(diary_.days)) return false;
    Step step;
    step.kind = Kind::DaysSorted;
    step.what = "Sort Days by Date";
    step.order = DateOrder(diary_.days);
    Reorder(diary_.days, step.order, true);
    Keep(std::move(step));
    return true;
}

// The results of calculate are kept as bytes: a redo loads them and doesn't calculate again.
void DiaryEditor::CloseDay(int32_t day, const std::function<void(TTimeArray&)>& calculate) {
    ChangeDay(day, "Calculate " + FormatDate(Day(day)->Date), -1, -1, calculate);
}

void DiaryEditor::ReopenDay(int32_t day) {
    ChangeDay(day, "Reopen " + FormatDate(Day(day)->Date), -1, -1, [](TTimeArray& d) {
        d.Closed = false;
        d.Totals->Clear();
        for (int32_t k = 0; k < d.Count(); ++k) {
            auto* record = d.At<TRecord>(k);
            record->Duration = 0;
            record->Weight = 0;
        }
    });
}

int32_t DiaryEditor::AddRecord(int32_t day, const TRecord& record) {
    // The count before adding is the new record's index: with 3 records it becomes 3.
    const int32_t index = Day(day)->Count();
    ChangeDay(day, "Add Record " + RecordTime(record), -1, index,
              [&](TTimeArray& d) { d.Get(d.Add())->Assign(&record); });
    return index;
}

void DiaryEditor::InsertRecord(int32_t day, int32_t index, const TRecord& record) {
    ChangeDay(day, "Add Record " + RecordTime(record), -1, index, [&](TTimeArray& d) {
        d.Get(d.Add())->Assign(&record);
        // The record was added at the end and is turned into its place: a, b, c, new with index 1
        // becomes a, new, b, c. index may run from 0 to the old count, where nothing moves.
        std::rotate(d.Items.begin() + index, d.Items.end() - 1, d.Items.end());
    });
}

void DiaryEditor::SetRecord(int32_t day, int32_t index, const TRecord& record) {
    ChangeDay(day, "Edit Record " + RecordTime(record), index, index, [&](TTimeArray& d) {
        // Assign clears its target first: a record given as itself stays.
        if (d.Get(index) != &record) d.Get(index)->Assign(&record);
    });
}

void DiaryEditor::DeleteRecord(int32_t day, int32_t index) {
    // The text is made before ChangeDay runs the deletion, while the record still exists.
    ChangeDay(day, "Delete Record " + RecordTime(*Day(day)->At<TRecord>(index)), index, -1,
              [&](TTimeArray& d) { d.Delete(index); });
}

void DiaryEditor::ExchangeRecords(int32_t day, int32_t index, int32_t other) {
    ChangeDay(day,
              (other < index ? "Record Up " : "Record Down ") +
                  RecordTime(*Day(day)->At<TRecord>(index)),
              index, other, [&](TTimeArray& d) { d.Exchange(index, other); });
}

void DiaryEditor::ReplaceTable(TArray& table, const TArray& with) {
    Step step;
    step.kind = Kind::TableChanged;
    // The table is told by its address, so it must be the diary's own categories or compounds, not
    // a copy.
    const bool categories = &table == &diary_.categories;
    step.table = categories ? ChangePlace::Table::Categories : ChangePlace::Table::Compounds;
    step.what = categories ? "Edit Categories" : "Edit Compound Categories";
    step.before = StreamForm(table);
    table.Assign(&with);
    step.after = StreamForm(table);
    if (step.after == step.before) {
        if (Changed) Changed();
        return;
    }
    Keep(std::move(step));
}

std::string DiaryEditor::UndoText() const {
    return done_.empty() ? "Undo" : "Undo " + done_.back().what;
}

std::string DiaryEditor::RedoText() const {
    return undone_.empty() ? "Redo" : "Redo " + undone_.back().what;
}

ChangePlace DiaryEditor::Apply(const Step& step, bool forward) {
    ChangePlace place;
    place.Part = step.table;
    switch (step.kind) {
    case Kind::DayChanged:
        Restore(*Day(step.day), forward ? step.after : step.before);
        place.Day = step.day;
        place.Record = forward ? step.recordAfter : step.recordBefore;
        break;
    case Kind::DayAdded:
    case Kind::DayDeleted:
        place.DayCountChanged = true;
        // Redoing an addition and undoing a deletion both insert the day; the other two cases
        // remove it. The inserted day is a new object, so references to the earlier one do not
        // carry over.
        if (forward == (step.kind == Kind::DayAdded)) {
            auto day = TField::Create(&TTimeArray::Class);
            Restore(*day, step.kind == Kind::DayAdded ? step.after : step.before);
            diary_.days.Items.insert(diary_.days.Items.begin() + step.day, std::move(day));
            place.Day = step.day;
        } else {
            diary_.days.Delete(step.day);
            place.OtherDay = step.day;
        }
        break;
    case Kind::DaysExchanged:
        diary_.days.Exchange(step.day, step.other);
        // The day that was moved is reported where it now stands: after exchanging 4 with 3, a
        // redo gives 3 and an undo gives 4.
        place.Day = forward ? step.other : step.day;
        place.OtherDay = forward ? step.day : step.other;
        break;
    case Kind::DaysSorted:
        Reorder(diary_.days, step.order, forward);
        place.DaysReordered = true;
        break;
    case Kind::TableChanged:
        Restore(Table(step.table), forward ? step.after : step.before);
        break;
    }
    if (Changed) Changed();
    return place;
}

ChangePlace DiaryEditor::Undo() {
    if (done_.empty()) return {};
    Step step = std::move(done_.back());
    done_.pop_back();
    // The step changes stacks before Apply, so that UndoText and RedoText are already right when
    // Changed is called.
    undone_.push_back(std::move(step));
    return Apply(undone_.back(), false);
}

ChangePlace DiaryEditor::Redo() {
    if (undone_.empty()) return {};
    Step step = std::move(undone_.back());
    undone_.pop_back();
    done_.push_back(std::move(step));
    return Apply(done_.back(), true);
}

// An estimate: capacities are counted, not lengths, and a string short enough to lie inside its
// Step is counted twice.
size_t DiaryEditor::HistoryBytes() const {
    size_t bytes = 0;
    for (const auto* steps : {&done_, &undone_}) {
        bytes += steps->capacity() * sizeof(Step);
        for (const Step& step : *steps)
            bytes += step.what.capacity() + step.before.capacity() + step.after.capacity() +
                     step.order.capacity() * sizeof(int32_t);
    }
    return bytes;
}

// The diary stays as it is and Changed is not called, so a caller that shows the undo and redo
// texts must refresh them itself.
void DiaryEditor::ClearHistory() {
    done_.clear();
    done_.shrink_to_fit();
    undone_.clear();
    undone_.shrink_to_fit();
}

} // namespace zorvan
