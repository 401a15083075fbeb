#pragma once
// A report-style list: columns with captions and widths, rows of texts,
// whole-row selection (one row or several), grid lines, no editing in place,
// header clicks ignored, the selection visible without the focus, painting
// that can be suspended, and a per-row background colour and bold font.
#include <QColor>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QVariant>

namespace platform {

class ListView : public QTableWidget {
    Q_OBJECT
  public:
    explicit ListView(QWidget* parent = nullptr, bool multiSelect = false);

    // Columns are added and removed at the end only; existing ones keep their widths.
    void AddColumn(const QString& caption, int width);
    void RemoveLastColumn();
    void SetColumnCaption(int column, const QString& caption);

    int AddRow(const QStringList& texts);
    void SetRowTexts(int row, const QStringList& texts);
    QString Text(int row, int column) const;
    QStringList RowTexts(int row) const;
    void SetRowData(int row, const QVariant& data);
    QVariant RowData(int row) const;
    void ExchangeRows(int a, int b);
    void RemoveRow(int row);
    void ClearRows();

    // Selection by whole rows.
    int SelectedRow() const; // the first selected row, -1 when none
    QList<int> SelectedRows() const;
    int SelectedCount() const;
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    // Selects only this row, makes it the focused row and scrolls it into view.
    void SelectOnly(int row);
    void ScrollToRow(int row);

    void SetRowBackground(int row, const QColor& colour); // invalid colour: default
    void SetRowBold(int row, bool bold);
    void SetRowItalic(int row, bool italic);
    void SetListBackground(const QColor& colour);

    // Suspends painting until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

  signals:
    // Any change of a row: selection gained or lost, texts, state.
    void Changed();
    // A double click anywhere in the list, on a row or not.
    void DoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Home and End go to the first and the last row, as in any list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    int updateDepth_ = 0;
    int pendingScroll_ = -1;
};

// A list with the same look and row selection over a model of its own, for
// tables too large for one item per cell: the model gives the texts, the
// captions and each row's colour and font.
class TableView : public QTableView {
    Q_OBJECT
  public:
    explicit TableView(QWidget* parent = nullptr, bool multiSelect = false);
    void setModel(QAbstractItemModel* model) override;

    int rowCount() const;
    int columnCount() const;
    QString Text(int row, int column) const;
    QStringList RowTexts(int row) const;

    // Selection by whole rows, as in ListView.
    int SelectedRow() const;
    QList<int> SelectedRows() const;
    int SelectedCount() const;
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);

    // Suspends painting until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

  signals:
    // Any change of a row: selection gained or lost, texts.
    void Changed();
    // A double click anywhere in the list, on a row or not.
    void DoubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Home and End go to the first and the last row, as in ListView.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    int updateDepth_ = 0;
};

// The keys of every list of the program, acted on when released: Space edits
// the selected row, Insert adds a row, Delete deletes the selected row.
// Returns whether the key was one of them.
template <class Edit, class Add, class Delete>
bool RunListKey(int key, Edit edit, Add add, Delete remove) {
    switch (key) {
    case Qt::Key_Space:
        edit();
        return true;
    case Qt::Key_Insert:
        add();
        return true;
    case Qt::Key_Delete:
        remove();
        return true;
    default:
        return false;
    }
}

// The colour of the light edge of 3-D elements, used for rows and lists that
// show finished, read-only things.
QColor Light3DColor();

} // namespace platform
