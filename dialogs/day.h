#pragma once
// The edit-day dialog: the date and the comment of one day. The caller fills
// both fields with Fill, runs exec() and, on QDialog::Accepted, reads them
// back; the date text is then sure to read as a date.
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "platform/dialog.h"

class QKeyEvent;

namespace zorvan {

class TfrmDay : public platform::Dialog {
    Q_OBJECT
  public:
    explicit TfrmDay(QWidget* parent = nullptr);
    ~TfrmDay() override;

    // Typing limit of Comment; a longer stored comment is shown whole.
    static constexpr int kCommentLength = 255;

    // Puts the day's date and comment into the fields.
    void Fill(double date, const QString& comment);
    // The day serial that the text of Day reads as, or nothing.
    std::optional<double> DateValue() const;

    QLineEdit* Day = nullptr;
    QLineEdit* Comment = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* DayLabel = nullptr;
    QLabel* CommentLabel = nullptr;

    // Today's date, asked each time a date is read or shown, so that a
    // program left open over New Year reads "14.12" in the new year. Tests
    // set another clock.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // True when the dialog may close with Ok; reports an unreadable date.
    bool FormCloseQuery() override;

  protected:
    void FormShow() override;
};

} // namespace zorvan
