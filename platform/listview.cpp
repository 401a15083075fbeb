#include "platform/listview.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace platform {

ListView::ListView(QWidget* parent, bool multiSelect) : QTableWidget(parent) {
    setColumnCount(0);
    setRowCount(0);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab moves between controls, as in any dialog
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection stays visible when the list loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    connect(this, &QTableWidget::itemSelectionChanged, this, &ListView::Changed);
    connect(this, &QTableWidget::itemChanged, this, [this] { emit Changed(); });
}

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

void ListView::SetRowData(int row, const QVariant& data) {
    if (QTableWidgetItem* it = item(row, 0)) it->setData(Qt::UserRole, data);
}

QVariant ListView::RowData(int row) const {
    QTableWidgetItem* it = item(row, 0);
    return it ? it->data(Qt::UserRole) : QVariant();
}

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

void ListView::ClearRows() {
    clearSelection();
    setRowCount(0);
}

int ListView::SelectedRow() const {
    QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> ListView::SelectedRows() const {
    QList<int> rows;
    const QModelIndexList indexes = selectionModel()->selectedRows();
    for (const QModelIndex& i : indexes)
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListView::SelectedCount() const {
    return SelectedRows().size();
}

bool ListView::IsRowSelected(int row) const {
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void ListView::SetRowSelected(int row, bool selected) {
    // A row without columns has no cells to select.
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    QItemSelection sel(model()->index(row, 0), model()->index(row, columnCount() - 1));
    selectionModel()->select(sel, selected ? QItemSelectionModel::Select
                                           : QItemSelectionModel::Deselect);
}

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

void ListView::SetRowBold(int row, bool bold) {
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* it = item(row, c)) {
            QFont f = font();
            f.setBold(bold);
            it->setFont(f);
        }
}

void ListView::SetListBackground(const QColor& colour) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colour);
    setPalette(pal);
}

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

QColor Light3DColor() {
    return QApplication::palette().color(QPalette::Midlight);
}

} // namespace platform
