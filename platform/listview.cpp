/*
 * Gives two Qt table widgets one common look and whole-row selection: one keeps an item per cell,
 * the other reads a model handed to it. Both constructors run the same setup function, and both
 * pass their row queries to the same free functions, which work only through the view's model and
 * selection model. Selection and cell changes are turned into the Changed signal; writing a whole
 * row mutes the signals per cell and emits once at the end. Painting is suspended by a depth
 * counter, so begin and end calls must pair up.
 */
#include "platform/listview.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

namespace platform {

namespace {

// The look and behaviour every list of the program shares.
void SetUpList(QTableView* list, bool multiSelect) {
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTabKeyNavigation(false); // Tab moves between controls, as in any dialog
    list->setWordWrap(false);
    list->setCornerButtonEnabled(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // All rows share one fixed height, taken from the font the list has at this moment: a font
    // height of 16 gives rows of 20 pixels. A font set on the list later does not change it.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    // No column is stretched to fill the list, so the last one also keeps the width it was given.
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection stays visible when the list loses the focus.
    QPalette pal = list->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(pal);
}

// A TableView has no model until setModel is called; it then counts as a list with no rows, and
// the range checks below reject every row number.
int RowCountOf(const QTableView* list) {
    return list->model() ? list->model()->rowCount() : 0;
}

int ColumnCountOf(const QTableView* list) {
    return list->model() ? list->model()->columnCount() : 0;
}

// Gives row numbers in ascending order. The selection model reports rows in the order of its
// selection ranges, so picking row 5 and then row 2 may arrive as 5, 2; the sort makes it 2, 5.
// SelectedRow relies on this to return the topmost row, not the one picked first.
QList<int> SelectedRowsOf(const QTableView* list) {
    QList<int> rows;
    if (!list->selectionModel()) return rows;
    const QModelIndexList indexes = list->selectionModel()->selectedRows();
    for (const QModelIndex& i : indexes)
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool IsRowSelectedIn(const QTableView* list, int row) {
    return row >= 0 && row < RowCountOf(list) && list->selectionModel() &&
           list->selectionModel()->isRowSelected(row, QModelIndex());
}

// Adds the row to the selection or takes it out and leaves other rows as they are; SelectOnly is
// the call that clears the rest. The range runs from the first to the last column, because a row
// counts as selected only when all its cells are.
void SetRowSelectedIn(QTableView* list, int row, bool selected) {
    // A row without columns has no cells to select.
    const int columns = ColumnCountOf(list);
    if (row < 0 || row >= RowCountOf(list) || columns == 0) return;
    const QItemSelection selection(list->model()->index(row, 0),
                                   list->model()->index(row, columns - 1));
    list->selectionModel()->select(selection, selected ? QItemSelectionModel::Select
                                                       : QItemSelectionModel::Deselect);
}

} // namespace

ListView::ListView(QWidget* parent, bool multiSelect) : QTableWidget(parent) {
    setColumnCount(0);
    setRowCount(0);
    SetUpList(this, multiSelect);
    connect(this, &QTableWidget::itemSelectionChanged, this, &ListView::Changed);
    // Items report a change of text, data, colour or font alike, so restyling a row or setting its
    // data also emits Changed.
    connect(this, &QTableWidget::itemChanged, this, [this] { emit Changed(); });
}

// The old column count is the new column's index: with two columns present, the new one is column
// 2. The count must grow before the caption and width are set, as both need an existing column.
// Rows already in the list have no item there until SetRowTexts fills it, and Text reads such a
// cell as empty.
void ListView::AddColumn(const QString& caption, int width) {
    int c = columnCount();
    setColumnCount(c + 1);
    setHorizontalHeaderItem(c, new QTableWidgetItem(caption));
    setColumnWidth(c, width);
}

void ListView::RemoveLastColumn() {
    if (columnCount() > 0) setColumnCount(columnCount() - 1);
}

void ListView::SetColumnCaption(int column, const QString& caption) {
    if (QTableWidgetItem* item = horizontalHeaderItem(column))
        item->setText(caption);
    else
        setHorizontalHeaderItem(column, new QTableWidgetItem(caption));
}

int ListView::AddRow(const QStringList& texts) {
    int r = rowCount();
    insertRow(r);
    SetRowTexts(r, texts);
    return r;
}

// Fills every column of the row. With three columns, the texts "a", "b" leave the third cell
// blank, and a fourth text would be ignored. Existing items are reused, so the row's data, colour
// and font survive a change of text.
void ListView::SetRowTexts(int row, const QStringList& texts) {
    const bool blocked = blockSignals(true);
    for (int c = 0; c < columnCount(); ++c) {
        QString text = c < texts.size() ? texts[c] : QString();
        QTableWidgetItem* it = item(row, c);
        if (!it) {
            it = new QTableWidgetItem(text);
            setItem(row, c, it);
        } else {
            it->setText(text);
        }
    }
    // Restores the earlier state instead of simply unblocking, so a caller that had blocked the
    // signals itself stays silent, and the emit below is then muted too.
    blockSignals(blocked);
    emit Changed();
}

QString ListView::Text(int row, int column) const {
    QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

QStringList ListView::RowTexts(int row) const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << Text(row, c);
    return out;
}

// The data lives in the item of column 0, so it is kept only once that item exists. AddRow creates
// it when the list has a column; before that the call does nothing and RowData returns an invalid
// QVariant.
void ListView::SetRowData(int row, const QVariant& data) {
    if (QTableWidgetItem* it = item(row, 0)) it->setData(Qt::UserRole, data);
}

QVariant ListView::RowData(int row) const {
    QTableWidgetItem* it = item(row, 0);
    return it ? it->data(Qt::UserRole) : QVariant();
}

// Both rows are read in full before either is written, or the second copy would read back the
// first. Texts go first because SetRowTexts creates missing items, which SetRowData needs. Only
// texts and data move: colours, fonts and the selection stay at their row positions.
void ListView::ExchangeRows(int a, int b) {
    QStringList ta = RowTexts(a), tb = RowTexts(b);
    QVariant da = RowData(a), db = RowData(b);
    SetRowTexts(a, tb);
    SetRowTexts(b, ta);
    SetRowData(a, db);
    SetRowData(b, da);
}

void ListView::RemoveRow(int row) {
    if (row >= 0 && row < rowCount()) removeRow(row);
}

// Columns and captions stay. The selection is cleared while the rows still exist, so listeners
// hear of its loss before the rows go.
void ListView::ClearRows() {
    clearSelection();
    setRowCount(0);
}

int ListView::SelectedRow() const {
    QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> ListView::SelectedRows() const {
    return SelectedRowsOf(this);
}

int ListView::SelectedCount() const {
    return SelectedRows().size();
}

bool ListView::IsRowSelected(int row) const {
    return IsRowSelectedIn(this, row);
}

void ListView::SetRowSelected(int row, bool selected) {
    SetRowSelectedIn(this, row, selected);
}

// A row out of range, such as -1, means no selection at all.
void ListView::SelectOnly(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ScrollToRow(row);
}

void ListView::ScrollToRow(int row) {
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    scrollToItem(item(row, 0));
    // Before the list is shown it has no size to scroll in: do it again then.
    if (!isVisible()) pendingScroll_ = row;
}

// The scroll is queued so that it runs after the events that give the list its size. The
// remembered row is reset first, so showing the list again does not repeat it. Rows may go before
// the queued call runs, hence the second range check inside it.
void ListView::showEvent(QShowEvent* event) {
    QTableWidget::showEvent(event);
    if (pendingScroll_ >= 0) {
        const int row = pendingScroll_;
        pendingScroll_ = -1;
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                if (row < rowCount() && columnCount() > 0) scrollToItem(item(row, 0));
            },
            Qt::QueuedConnection);
    }
}

void ListView::SetRowBackground(int row, const QColor& colour) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c))
            it->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
}

// Starts from the list's own font, so an italic set earlier on the row is dropped. A row that
// needs both must get SetRowBold first and SetRowItalic second, since the latter builds on the
// item's font.
void ListView::SetRowBold(int row, bool bold) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c)) {
            QFont f = font();
            f.setBold(bold);
            it->setFont(f);
        }
}

void ListView::SetRowItalic(int row, bool italic) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c)) {
            QFont f = it->font();
            f.setItalic(italic);
            it->setFont(f);
        }
}

void ListView::SetListBackground(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    setPalette(pal);
}

// Calls nest: after two BeginUpdate calls the first EndUpdate lowers the depth from 2 to 1 and
// painting stays off; the second reaches 0 and turns it on. An EndUpdate without a begin is
// ignored.
void ListView::BeginUpdate() {
    if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void ListView::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

namespace {

// A table moves between the cells of a row on Home and End, and between
// rows only with Ctrl; these lists select whole rows, where Home and End
// would then do nothing at all (the newest week out of a keyboard user's
// reach). The selection still follows the key as typed (Shift extends it).
Qt::KeyboardModifiers RowModifiers(bool homeOrEnd, Qt::KeyboardModifiers modifiers) {
    return homeOrEnd ? modifiers | Qt::ControlModifier : modifiers;
}

} // namespace

// The added Ctrl reaches only the cursor movement: in a list of ten rows End goes to row 9. Other
// keys pass through unchanged.
QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    return QTableWidget::moveCursor(
        action, RowModifiers(action == MoveHome || action == MoveEnd, modifiers));
}

// ---- TableView ----

TableView::TableView(QWidget* parent, bool multiSelect) : QTableView(parent) {
    SetUpList(this, multiSelect);
}

// The base call comes first because it creates a new selection model for each model set;
// connecting earlier would listen to the old one or to none.
void TableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TableView::Changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &TableView::Changed);
}

int TableView::rowCount() const {
    return RowCountOf(this);
}

int TableView::columnCount() const {
    return ColumnCountOf(this);
}

// An invalid index yields an empty string, as does a list without a model.
QString TableView::Text(int row, int column) const {
    return model() ? model()->index(row, column).data().toString() : QString();
}

QStringList TableView::RowTexts(int row) const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << Text(row, c);
    return out;
}

int TableView::SelectedRow() const {
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> TableView::SelectedRows() const {
    return SelectedRowsOf(this);
}

int TableView::SelectedCount() const {
    return SelectedRows().size();
}

bool TableView::IsRowSelected(int row) const {
    return IsRowSelectedIn(this, row);
}

void TableView::SetRowSelected(int row, bool selected) {
    SetRowSelectedIn(this, row, selected);
}

void TableView::BeginUpdate() {
    if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TableView::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

QModelIndex TableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    return QTableView::moveCursor(
        action, RowModifiers(action == MoveHome || action == MoveEnd, modifiers));
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

// Read from the application palette at each call, so it follows a change of theme; a colour stored
// by a caller does not.
QColor Light3DColor() {
    return QApplication::palette().color(QPalette::Midlight);
}

} // namespace platform
