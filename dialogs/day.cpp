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
    DayLabel->setBuddy(Day);
    CommentLabel->setBuddy(Comment);

    setTabOrder(Day, Comment);
    setTabOrder(Comment, Ok);
    setTabOrder(Ok, Cancel);

    PlaceControls();
}

TfrmDay::~TfrmDay() = default;

void TfrmDay::PlaceControls() {
    // The edits start right of the wider label, so that a wide platform font
    // does not run the captions into the fields; the buttons keep their
    // column at the right edge.
    const QFontMetrics fm(font());
    const int labelWidth = std::max(fm.horizontalAdvance(DayLabel->text()),
                                    fm.horizontalAdvance(CommentLabel->text()));
    const int editLeft = std::max(64, 8 + labelWidth + 8);
    const int editHeight = std::max(21, Day->sizeHint().height());
    const int buttonHeight = std::max(25, Ok->sizeHint().height());
    const int buttonWidth = std::max({75, fm.horizontalAdvance("Cancel") + 20});
    const int width = std::max(290, editLeft + 100 + 8 + buttonWidth + 8);
    const int buttonLeft = width - 8 - buttonWidth;
    const int rowGap = std::max(30, buttonHeight + 5);
    const int top = 6;

    Ok->setGeometry(buttonLeft, top, buttonWidth, buttonHeight);
    Cancel->setGeometry(buttonLeft, top + rowGap, buttonWidth, buttonHeight);
    const int editWidth = buttonLeft - 8 - editLeft;
    auto row = [&](QLabel* label, QLineEdit* edit, int buttonTop) {
        const int y = buttonTop + (buttonHeight - editHeight) / 2;
        edit->setGeometry(editLeft, y, editWidth, editHeight);
        label->setGeometry(8, y, editLeft - 8, editHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    row(DayLabel, Day, top);
    row(CommentLabel, Comment, top + rowGap);
    const int height = std::max(68, top + rowGap + buttonHeight + 7);
    setFixedSize(width, height);
}

void TfrmDay::Fill(double date, const QString& comment) {
    Day->setText(QString::fromStdString(DateFieldText(date, Today().year())));
    platform::SetFieldText(Comment, comment);
}

std::optional<double> TfrmDay::DateValue() const {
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
