/*
 * Edits a day's date, as text, and its comment. Fill writes the serial out as text and DateValue
 * reads it back, both against the year that Today gives, and FormCloseQuery lets Ok through only
 * while DateValue finds a date.
 */
#include "dialogs/day.h"

#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "data/help.h"
#include "data/textforms.h"
#include "platform/keys.h"
#include "platform/messagebox.h"

namespace zorvan {

TfrmDay::TfrmDay(QWidget* parent) : platform::Dialog(kHelpDays, parent) {
    setObjectName("frmDay");
    setWindowTitle("Edit day");

    DayLabel = new QLabel("dd.mm.yy", this);
    Day = new QLineEdit(this);
    Day->setObjectName("Day");
    CommentLabel = new QLabel("Comment", this);
    Comment = new QLineEdit(this);
    Comment->setObjectName("Comment");
    platform::LimitTyping(Comment, kCommentLength);
    MakeOkCancel(Ok, Cancel);

    setTabOrder(Day, Comment);
    setTabOrder(Comment, Ok);
    setTabOrder(Ok, Cancel);

    FieldLayout layout;
    layout.minHeight = 68;
    layout.rowsBesideButtons = true;
    LayOutFields({{DayLabel, Day}, {CommentLabel, Comment}}, layout, Ok, Cancel);
}

TfrmDay::~TfrmDay() = default;

void TfrmDay::Fill(double date, const QString& comment) {
    Day->setText(QString::fromStdString(DateFieldText(date, Today().year())));
    platform::SetFieldText(Comment, comment);
}

std::optional<double> TfrmDay::DateValue() const {
    // Parses the field afresh on each call and keeps nothing, so a caller asking after exec() gets
    // what the close check saw as long as the text and the year of Today are the same.
    return ReadDate(Day->text().toStdString(), Today().year());
}

bool TfrmDay::FormCloseQuery() {
    if (DateValue()) return true;
    ShowError("Date format is \"dd.mm.yy\".", "Day");
    return false;
}

void TfrmDay::FormShow() {
    Day->setFocus(Qt::OtherFocusReason);
}

} // namespace zorvan
