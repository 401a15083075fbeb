/*
 * Lets the user change the category, times and comment of one record. EditRecord loads the fields,
 * runs the dialog and writes the record; in between, FormCloseQuery reads the category and times
 * into checked_, the one way they reach the record. names_ and the entries of Category share their
 * indexes, so the two are cleared and filled together.
 */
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

    setTabOrder(Category, Start);
    setTabOrder(Start, Stop);
    setTabOrder(Stop, Comment);
    setTabOrder(Comment, Ok);
    setTabOrder(Ok, Cancel);

    // The comment row lies below the buttons and takes the whole width.
    FieldLayout layout;
    layout.minHeight = 111;
    layout.minFieldLeft = 80;
    layout.minFieldWidth = 110;
    LayOutFields({{CategoryLabel, Category},
                  {StartLabel, Start},
                  {StopLabel, Stop},
                  {CommentLabel, Comment, true}},
                 layout, Ok, Cancel);
}

TfrmEditDay::~TfrmEditDay() = default;

int TfrmEditDay::EditRecord(TRecord& record, const TArray& categories) {
    Category->clear();
    names_.clear();
    // Stays -1 when the record's category is not in the table: the box then shows no choice, and
    // FormCloseQuery asks for one.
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

    // Forgets an earlier run, so that Accepted without a check passed in this one counts as
    // Rejected.
    checked_.reset();
    const int result = exec();
    if (result != QDialog::Accepted || !checked_) return QDialog::Rejected;

    record.Name = checked_->name;
    record.Start = checked_->start;
    record.Stop = checked_->stop;
    // The comment has no check to pass, so it comes straight from the field and not from checked_.
    record.Comment = platform::Encode(Comment->text(), record.Comment);
    return result;
}

bool TfrmEditDay::FormCloseQuery() {
    // Cleared first, so that a check that fails leaves no values of an earlier pass to be written.
    checked_.reset();
    const int index = Category->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) {
        ShowError("Select a category!", "Day");
        Category->setFocus(Qt::OtherFocusReason);
        return false;
    }
    Checked checked{names_[static_cast<size_t>(index)]};
    // Start comes before Stop, so the first unreadable time in tab order is the one reported. The
    // two are not compared: 23:00 to 01:00 passes, as a record over midnight.
    for (auto [edit, minutes] :
         {std::pair{Start, &checked.start}, std::pair{Stop, &checked.stop}}) {
        const std::optional<int32_t> time = ReadTime(edit->text().toStdString());
        if (!time) {
            ShowError("Time format is hh:mm!", "Day");
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return false;
        }
        *minutes = *time;
    }
    // Reached only with both times read, so checked_ is either complete or empty.
    checked_ = std::move(checked);
    return true;
}

void TfrmEditDay::FormShow() {
    Category->setFocus(Qt::OtherFocusReason);
}

} // namespace zorvan
