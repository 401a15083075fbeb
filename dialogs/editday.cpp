#include "dialogs/editday.h"

#include <QComboBox>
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
#include "platform/text.h"

namespace zorvan {

TfrmEditDay::TfrmEditDay(QWidget* parent) : platform::Dialog(kHelpRecords, parent) {
    setObjectName("frmEditDay");
    setWindowTitle("Edit record");

    CategoryLabel = new QLabel("Category", this);
    Category = new QComboBox(this);
    Category->setObjectName("Category");
    Category->setEditable(false);
    Category->setMaxVisibleItems(50);
    StartLabel = new QLabel("Start (hh:mm)", this);
    Start = new QLineEdit(this);
    Start->setObjectName("Start");
    StopLabel = new QLabel("End (hh:mm)", this);
    Stop = new QLineEdit(this);
    Stop->setObjectName("Stop");
    CommentLabel = new QLabel("Comment", this);
    Comment = new QLineEdit(this);
    Comment->setObjectName("Comment");
    platform::LimitTyping(Comment);
    MakeOkCancel(Ok, Cancel);
    CategoryLabel->setBuddy(Category);
    StartLabel->setBuddy(Start);
    StopLabel->setBuddy(Stop);
    CommentLabel->setBuddy(Comment);

    setTabOrder(Category, Start);
    setTabOrder(Start, Stop);
    setTabOrder(Stop, Comment);
    setTabOrder(Comment, Ok);
    setTabOrder(Ok, Cancel);

    PlaceControls();
}

TfrmEditDay::~TfrmEditDay() = default;

void TfrmEditDay::PlaceControls() {
    // Fields start right of the widest label and the rows grow with the
    // platform font, so that no caption or text is clipped.
    const QFontMetrics fm(font());
    int labelWidth = 0;
    for (QLabel* label : {CategoryLabel, StartLabel, StopLabel, CommentLabel})
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(label->text()));
    const int editLeft = std::max(80, 8 + labelWidth + 8);
    const int editHeight =
        std::max({21, Start->sizeHint().height(), Category->sizeHint().height()});
    const int buttonHeight = std::max(25, Ok->sizeHint().height());
    const int buttonWidth = std::max(75, fm.horizontalAdvance("Cancel") + 20);
    const int width = std::max(290, editLeft + 110 + 8 + buttonWidth + 8);
    const int buttonLeft = width - 8 - buttonWidth;
    const int rowGap = std::max(26, editHeight + 5);
    const int top = 6;

    Ok->setGeometry(buttonLeft, top, buttonWidth, buttonHeight);
    Cancel->setGeometry(buttonLeft, top + std::max(30, buttonHeight + 5), buttonWidth,
                        buttonHeight);
    auto row = [&](int index, QLabel* label, QWidget* field, int right) {
        const int y = top + index * rowGap;
        field->setGeometry(editLeft, y, right - editLeft, editHeight);
        label->setGeometry(8, y, editLeft - 8, editHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    const int narrowRight = buttonLeft - 8;
    row(0, CategoryLabel, Category, narrowRight);
    row(1, StartLabel, Start, narrowRight);
    row(2, StopLabel, Stop, narrowRight);
    // The comment row lies below the buttons and takes the whole width.
    row(3, CommentLabel, Comment, width - 8);
    const int height = std::max(111, top + 3 * rowGap + editHeight + 6);
    setFixedSize(width, height);
}

int TfrmEditDay::EditRecord(TRecord& record, const TArray& categories) {
    Category->clear();
    names_.clear();
    int selected = -1;
    for (int32_t i = 0; i < categories.Count(); ++i) {
        const std::string& name = categories.Get(i)->Name;
        names_.push_back(name);
        Category->addItem(platform::Decode(name));
        if (name == record.Name) selected = static_cast<int>(i);
    }
    Category->setCurrentIndex(selected);
    Start->setText(QString::fromStdString(ClockText(record.Start)));
    Stop->setText(QString::fromStdString(ClockText(record.Stop)));
    platform::SetFieldText(Comment, platform::Decode(record.Comment));

    const int result = exec();
    if (result != QDialog::Accepted) return result;

    const int index = Category->currentIndex();
    record.Name = names_[static_cast<size_t>(index)];
    record.Start = *ReadTime(Start->text().toStdString());
    record.Stop = *ReadTime(Stop->text().toStdString());
    record.Comment = platform::Encode(Comment->text(), record.Comment);
    return result;
}

bool TfrmEditDay::FormCloseQuery() {
    const int index = Category->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) {
        ShowError("Select a category!", "Day");
        Category->setFocus(Qt::OtherFocusReason);
        return false;
    }
    for (QLineEdit* edit : {Start, Stop}) {
        if (!ReadTime(edit->text().toStdString())) {
            ShowError("Time format is hh:mm!", "Day");
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void TfrmEditDay::FormShow() {
    Category->setFocus(Qt::OtherFocusReason);
}

} // namespace zorvan
