// The main window's commands that act on the diary as a whole, and what Add
// says to a diary without categories. Kept apart from main.cpp, which holds
// the lists and their buttons.
#include <QString>

#include "data/diaryedit.h"
#include "mainwindow/main.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace zorvan {

void TForm1::SortDaysClick() {
    if (!MayChange()) return;
    if (Document->Editor().SortDaysByDate()) ShowDayOrder();
}

void TForm1::ShowDayOrder() {
    // The day objects moved and did not change, so the current one is found
    // again by itself.
    const TTimeArray* current = CurrentDay;
    FillDayList();
    for (int32_t row = 0; current && row < Document->Days().Count(); ++row) {
        if (Document->Days().At<TTimeArray>(row) != current) continue;
        DayList->SelectOnly(row);
        DayList->ScrollToRow(row);
        DayListChange();
        break;
    }
}

void TForm1::OfferCategoriesFirst() {
    // A record is a span of time in a category: with none to choose from,
    // the record dialog could only be cancelled.
    const QString text = "There are no categories yet. Every record belongs to a category, so "
                         "the categories come first: add them with \"Categories...\", then add "
                         "the day's records.\n\nOpen Categories... now?";
    if (platform::AskYesNo(this, text, "Day") == platform::Answer::Yes) CategoriesClick();
}

} // namespace zorvan
