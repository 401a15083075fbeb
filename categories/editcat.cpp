/*
 * Edits one category of a table in place, and supplies the name comparison that the compound name
 * dialog uses too. EditCategory notes the table and row and runs the dialog; FormShow fills the
 * fields from that row, and FormCloseQuery checks them and writes them back. Table and Index must
 * keep naming the same row until exec returns.
 */
#include "categories/editcat.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "data/categoryrules.h"
#include "data/help.h"
#include "data/textforms.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace zorvan {

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
} // namespace

// A missing table gives -1, like a name that is not found. Among rows of equal name the lowest
// index wins.
int32_t IndexOfName(const TArray* table, const QString& name) {
    if (!table) return -1;
    for (int32_t i = 0; i < table->Count(); ++i)
        if (platform::Decode(table->Get(i)->Name) == name) return i;
    return -1;
}

// Without a table no name is taken. With own at its default of -1 no row is exempt, so a match in
// any row counts.
bool NameInUse(const TArray* table, const QString& name, int32_t own) {
    return table && CategoryNameInUse(*table, name.toUtf8().toStdString(), own);
}

TfrmEditCat::TfrmEditCat(QWidget* parent) : CategoryDialog(kHelpCategories, parent) {
    setObjectName("frmEditCat");
    setWindowTitle("Edit category");

    nameLabel_ = new QLabel("Name", this);
    commentLabel_ = new QLabel("Comment", this);
    weightLabel_ = new QLabel("Weight, %", this);
    Name = new QLineEdit(this);
    Name->setObjectName("Name");
    Comment = new QLineEdit(this);
    Comment->setObjectName("Comment");
    Weight = new QLineEdit(this);
    Weight->setObjectName("Weight");
    platform::LimitTyping(Name, kNameLength);
    platform::LimitTyping(Comment, kCommentLength);
    platform::LimitTyping(Weight, kWeightLength);

    // Fields at the left with their labels, Ok and Cancel at the right. The
    // label column is as wide as the widest label in the current font, and
    // the rows as tall as the font's edit fields.
    const int margin = 8;
    const int labelWidth =
        std::max({nameLabel_->sizeHint().width(), commentLabel_->sizeHint().width(),
                  weightLabel_->sizeHint().width()});
    const int rowHeight = std::max(21, Name->sizeHint().height());
    const int gap = 4;
    const int clientWidth = 290;
    // With rows 21 high this is 2 * 8 + 3 * 21 + 2 * 4 = 87, and firstRow becomes (87 - 63 - 8) /
    // 2 = 8, the margin again. Taller fonts make the window grow instead of squeezing the rows.
    const int clientHeight = std::max(85, 2 * margin + 3 * rowHeight + 2 * gap);
    const int buttonX = clientWidth - margin - kButtonWidth;
    const int fieldX = margin + labelWidth + 6;
    // The field takes what the labels and buttons leave: buttonX is 290 - 8 - 75 = 207, so labels
    // 50 wide put fieldX at 64 and leave 207 - 8 - 64 = 135.
    const int fieldWidth = buttonX - margin - fieldX;
    const int firstRow = (clientHeight - 3 * rowHeight - 2 * gap) / 2;
    QLabel* labels[] = {nameLabel_, commentLabel_, weightLabel_};
    QLineEdit* fields[] = {Name, Comment, Weight};
    for (int i = 0; i < 3; ++i) {
        const int y = firstRow + i * (rowHeight + gap);
        labels[i]->setGeometry(margin, y, labelWidth, rowHeight);
        labels[i]->setBuddy(fields[i]);
        fields[i]->setGeometry(fieldX, y, fieldWidth, rowHeight);
    }
    // Must come before the moves and the tab order below, which use the Ok and Cancel pointers.
    MakeOkCancel(Ok, Cancel);
    Ok->move(buttonX, firstRow);
    Cancel->move(buttonX, firstRow + kButtonHeight + 6);
    setTabOrder(Name, Comment);
    setTabOrder(Comment, Weight);
    setTabOrder(Weight, Ok);
    setTabOrder(Ok, Cancel);
    setFixedSize(clientWidth, clientHeight);
}

TCategory* TfrmEditCat::Category() const {
    return Table ? dynamic_cast<TCategory*>(Table->Get(Index)) : nullptr;
}

// The range is checked before Index is stored, so the lookups made while the dialog runs start
// from an existing row.
int TfrmEditCat::EditCategory(TArray* table, int32_t index) {
    if (!table || index < 0 || index >= table->Count()) return QDialog::Rejected;
    Table = table;
    Index = index;
    return exec();
}

void TfrmEditCat::FormShow() {
    const TCategory* category = Category();
    if (!category) return;
    platform::SetFieldText(Name, platform::Decode(category->Name));
    platform::SetFieldText(Comment, platform::Decode(category->Comment));
    platform::SetFieldText(Weight, QString::number(category->Weight));
    platform::SelectFromStart(Name);
    Name->setFocus();
}

// Every check comes before the first write, so a refused weight cannot leave a new name beside the
// old weight. False keeps the user in the dialog to mend the text.
bool TfrmEditCat::FormCloseQuery() {
    TCategory* category = Category();
    if (!category) return true;
    const QString error = "Error";
    // The texts that would be stored: untouched texts keep their bytes.
    const std::string name = platform::Encode(Name->text(), category->Name);
    if (Name->text().isEmpty()) {
        ShowError("Enter category name!", error);
        Name->setFocus();
        return false;
    }
    if (NameInUse(Table, Name->text(), Index)) {
        ShowError("Duplicate category name!", error);
        Name->setFocus();
        return false;
    }
    const std::string weightText = Weight->text().toStdString();
    const WeightRead weight = ReadCategoryWeight(weightText);
    if (!weight.weight) {
        // A number out of range is the field's to mend; a text that is no
        // number is told as the conversion tells it.
        const bool number = TextToInt(weightText).has_value();
        if (number) {
            ShowError(QString::fromStdString(weight.problem), error);
            Weight->setFocus();
        } else {
            // For a text such as "abc": the program's title is the caption, a full stop is added
            // to the problem, and the focus is not moved.
            ShowError(QString::fromStdString(weight.problem) + ".", kApplicationTitle);
        }
        return false;
    }
    category->Name = name;
    category->Comment = platform::Encode(Comment->text(), category->Comment);
    category->Weight = *weight.weight;
    return true;
}

} // namespace zorvan
