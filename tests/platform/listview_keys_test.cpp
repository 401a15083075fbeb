// Home and End in the windows' lists (days, records, weeks): the first and
// the last row, as in any list, with real key events on a shown list.
#include "platform/listview.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTest>
#include <QWidget>

namespace {

// Each case starts with one row selected, sends one key press through Press and states the rows
// that must be selected afterwards. The same table runs against a ListView that holds its own rows
// and against a TableView over a separate model, so a difference between the two shows as a
// failure in one of the tests. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct KeyCase {
    const char* name;
    bool multiSelect;
    int from; // the row selected before the key
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QList<int> selected; // after it
};

class ListKeysTest : public testing::TestWithParam<KeyCase> {};

template <class List> QList<int> Press(List& list, const KeyCase& c) {
    list.resize(300, 200);
    list.show();
    list.setFocus();
    list.SetRowSelected(c.from, true);
    // Selection and current index are separate in Qt, and a key moves from the current index, so
    // both are put on the starting row before the key is sent.
    list.setCurrentIndex(list.model()->index(c.from, 0));
    QTest::keyClick(&list, c.key, c.modifiers);
    return list.SelectedRows();
}

TEST_P(ListKeysTest, MoveTheSelectionToTheRowMeant) {
    const KeyCase& c = GetParam();
    platform::ListView list(nullptr, c.multiSelect);
    list.setObjectName("DayList");
    list.AddColumn("Date", 80);
    list.AddColumn("Comment", 120);
    for (int i = 0; i < 30; ++i)
        list.AddRow({QString::number(i), "day"});
    const QList<int> selected = Press(list, c);
    // The order counts too: Shift+Home from row 2 must give 0, 1, 2 ascending. The row gone to is
    // then the front one, 0, while Shift+End from 25 ends on the back one, 29.
    EXPECT_EQ(selected, c.selected);
    // The row gone to is the focused one, in view.
    EXPECT_EQ(list.currentIndex().row(),
              c.key == Qt::Key_Home ? c.selected.front() : c.selected.back());
}

TEST_P(ListKeysTest, MoveTheSelectionOfAModelListAlike) {
    const KeyCase& c = GetParam();
    QStandardItemModel model(30, 2);
    for (int i = 0; i < 30; ++i)
        model.setItem(i, 0, new QStandardItem(QString::number(i)));
    // Declared after the model, so the view is destroyed first.
    platform::TableView list(nullptr, c.multiSelect);
    list.setModel(&model);
    EXPECT_EQ(Press(list, c), c.selected);
}

// Both ends are included: Rows(25, 29) gives five rows.
QList<int> Rows(int first, int last) {
    QList<int> rows;
    for (int i = first; i <= last; ++i)
        rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListKeysTest,
    testing::Values(
        KeyCase{"End", false, 3, Qt::Key_End, Qt::NoModifier, {29}},
        KeyCase{"Home", false, 17, Qt::Key_Home, Qt::NoModifier, {0}},
        KeyCase{"CtrlEnd", false, 3, Qt::Key_End, Qt::ControlModifier, {29}},
        KeyCase{"EndOfSeveral", true, 3, Qt::Key_End, Qt::NoModifier, {29}},
        KeyCase{"HomeOfSeveral", true, 5, Qt::Key_Home, Qt::NoModifier, {0}},
        KeyCase{"ShiftEndExtends", true, 25, Qt::Key_End, Qt::ShiftModifier, Rows(25, 29)},
        KeyCase{"ShiftHomeExtends", true, 2, Qt::Key_Home, Qt::ShiftModifier, Rows(0, 2)},
        KeyCase{"DownStaysARowMove", false, 3, Qt::Key_Down, Qt::NoModifier, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
