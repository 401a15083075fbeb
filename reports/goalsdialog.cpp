/*
 * Edits a working copy of the weekly goals and turns it into a file write only when the dialog is
 * accepted. Prepare must run before the dialog is shown: it stores the starting goals twice, as
 * the untouched base_ and as mine_, which the buttons change. Row i of the list stands for entry i
 * of mine_.Categories, so each button handler changes mine_ first and then has FillList rebuild
 * the list, and selecting a row there copies that goal back into the fields. FormCloseQuery adds
 * the value aim, compares the result with base_ and writes it if they differ.
 */
#include "reports/goalsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/help.h"
#include "goals/progress.h"
#include "platform/text.h"
#include "track/track.h"

namespace zorvan {

namespace {

// How long a write waits for another writer before it gives up.
constexpr int kWriteWaitMs = 5000;

// The buddy lets the label's & shortcut move the focus to the field, so the field has to be
// created before its label.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Builds the controls and their wiring only; the goal list and the category box stay empty until
// Prepare fills them.
TfrmGoals::TfrmGoals(QWidget* parent) : platform::Dialog(kHelpGoals, parent) {
    setObjectName(QStringLiteral("frmGoals"));
    setWindowTitle(QStringLiteral("Goals"));
    setAccessibleName(QStringLiteral("Goals"));

    GoalList_ = new QListWidget(this);
    GoalList_->setObjectName(QStringLiteral("GoalList"));
    GoalList_->setAccessibleName(QStringLiteral("Goals"));
    Category_ = new QComboBox(this);
    Category_->setObjectName(QStringLiteral("GoalCategory"));
    Category_->setAccessibleName(QStringLiteral("Category"));
    Kind_ = new QComboBox(this);
    Kind_->setObjectName(QStringLiteral("GoalKind"));
    Kind_->setAccessibleName(QStringLiteral("At least or at most"));
    // The order matters: ShowSelected and ReadFields take index 0 as at least and index 1 as at
    // most.
    Kind_->addItems({QStringLiteral("at least"), QStringLiteral("at most")});
    Time_ = new QLineEdit(this);
    Time_->setObjectName(QStringLiteral("GoalTime"));
    Time_->setAccessibleName(QStringLiteral("Time a week (hh:mm)"));
    Time_->setPlaceholderText(QStringLiteral("hh:mm"));
    // Six characters are just enough for the longest time allowed, 168:00.
    platform::LimitTyping(Time_, 6);
    Add_ = new QPushButton(QStringLiteral("&Add"), this);
    Add_->setObjectName(QStringLiteral("AddGoal"));
    Add_->setAccessibleName(QStringLiteral("Add"));
    Edit_ = new QPushButton(QStringLiteral("&Edit"), this);
    Edit_->setObjectName(QStringLiteral("EditGoal"));
    Edit_->setAccessibleName(QStringLiteral("Edit"));
    Delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    Delete_->setObjectName(QStringLiteral("DeleteGoal"));
    Delete_->setAccessibleName(QStringLiteral("Delete"));
    ValueAim_ = new QCheckBox(QStringLiteral("&Value at least"), this);
    ValueAim_->setObjectName(QStringLiteral("ValueAim"));
    ValueAim_->setAccessibleName(QStringLiteral("Value at least"));
    ValuePercent_ = new QLineEdit(this);
    ValuePercent_->setObjectName(QStringLiteral("ValueAimPercent"));
    ValuePercent_->setAccessibleName(QStringLiteral("Value aim in percent"));
    ValuePercent_->setPlaceholderText(QStringLiteral("30.00"));
    platform::LimitTyping(ValuePercent_, 8);
    // Ok_ and Cancel_ are null up to here, so this has to come before the layout and the tab order
    // use them.
    MakeOkCancel(Ok_, Cancel_);

    // The inner layouts are made without a parent; adding them to the outer layout, which belongs
    // to the dialog, gives them their owner.
    auto* fields = new QGridLayout;
    fields->addWidget(Label(QStringLiteral("&Category:"), Category_, this), 0, 0);
    fields->addWidget(Category_, 0, 1);
    fields->addWidget(Label(QStringLiteral("&Kind:"), Kind_, this), 1, 0);
    fields->addWidget(Kind_, 1, 1);
    fields->addWidget(Label(QStringLiteral("&Time a week:"), Time_, this), 2, 0);
    fields->addWidget(Time_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Add_);
    buttons->addWidget(Edit_);
    buttons->addWidget(Delete_);
    buttons->addStretch();
    auto* value = new QHBoxLayout;
    value->addWidget(ValueAim_);
    value->addWidget(ValuePercent_);
    value->addWidget(new QLabel(QStringLiteral("%"), this));
    value->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(Ok_);
    closing->addWidget(Cancel_);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label(QStringLiteral("&Goals a week:"), GoalList_, this));
    all->addWidget(GoalList_);
    all->addLayout(fields);
    all->addLayout(buttons);
    all->addLayout(value);
    all->addLayout(closing);
    resize(360, 380);

    // Each call links one pair, so the chain runs from first to last; a control put in between
    // needs a link on both sides.
    setTabOrder(GoalList_, Category_);
    setTabOrder(Category_, Kind_);
    setTabOrder(Kind_, Time_);
    setTabOrder(Time_, Add_);
    setTabOrder(Add_, Edit_);
    setTabOrder(Edit_, Delete_);
    setTabOrder(Delete_, ValueAim_);
    setTabOrder(ValueAim_, ValuePercent_);
    setTabOrder(ValuePercent_, Ok_);
    setTabOrder(Ok_, Cancel_);

    connect(Add_, &QPushButton::clicked, this, &TfrmGoals::AddClick);
    connect(Edit_, &QPushButton::clicked, this, &TfrmGoals::EditClick);
    connect(Delete_, &QPushButton::clicked, this, &TfrmGoals::DeleteClick);
    // This fires for setCurrentRow in FillList as well as for the user's clicks, so the fields
    // also follow the list after a button has changed it.
    connect(GoalList_, &QListWidget::currentRowChanged, this, [this] { ShowSelected(); });
    connect(ValueAim_, &QCheckBox::toggled, ValuePercent_, &QWidget::setEnabled);
}

void TfrmGoals::Prepare(const std::string& dataPath, const Goals& base,
                        const std::vector<std::string>& categories,
                        const std::vector<bool>& exists) {
    dataPath_ = dataPath;
    // Written starts as the base too, so it holds the right goals even when Ok finds nothing to
    // write.
    base_ = base;
    mine_ = base;
    Written = base;
    names_ = categories;
    exists_ = exists;
    // The box is filled in the order of names_, so that its current index is also an index into
    // names_.
    Category_->clear();
    for (const std::string& name : names_)
        Category_->addItem(platform::Decode(name));
    ValueAim_->setChecked(base.ValueAim.has_value());
    // toggled is sent only when the check mark changes; without this line a box that was already
    // unchecked would leave the percent field enabled.
    ValuePercent_->setEnabled(base.ValueAim.has_value());
    ValuePercent_->setText(
        base.ValueAim ? QString::fromStdString(AimText(*base.ValueAim)).chopped(1) : QString());
    Time_->clear();
    FillList(mine_.Categories.empty() ? -1 : 0);
}

// Rebuilds the whole list from mine_ and selects the given row; -1 or a row past the end selects
// nothing. A goal is marked as having no category when its name is missing from names_ or its flag
// in exists_ is false; a name beyond the end of exists_ counts as existing.
void TfrmGoals::FillList(int select) {
    GoalList_->clear();
    for (const CategoryGoal& goal : mine_.Categories) {
        bool known = false;
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == goal.Category && (i >= exists_.size() || exists_[i])) known = true;
        GoalList_->addItem(platform::Decode(goal.Category + ": " + GoalKindText(goal.Kind) + " " +
                                            HoursText(goal.Minutes) + " a week" +
                                            (known ? "" : " (no such category)")));
    }
    if (select >= 0 && select < GoalList_->count()) GoalList_->setCurrentRow(select);
}

void TfrmGoals::ShowSelected() {
    const int row = GoalList_->currentRow();
    // The row is -1 while nothing is selected, as when the list is emptied; the fields then keep
    // what they show.
    if (row < 0 || row >= static_cast<int>(mine_.Categories.size())) return;
    const CategoryGoal& goal = mine_.Categories[static_cast<size_t>(row)];
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == goal.Category) Category_->setCurrentIndex(static_cast<int>(i));
    Kind_->setCurrentIndex(goal.Kind == GoalKind::AtLeast ? 0 : 1);
    Time_->setText(QString::fromStdString(HoursText(goal.Minutes)));
}

// Changes goal only after both checks have passed, so on false the caller's goal is as it was.
bool TfrmGoals::ReadFields(CategoryGoal& goal) {
    const int index = Category_->currentIndex();
    if (index < 0 || index >= static_cast<int>(names_.size())) {
        ShowError(QStringLiteral("Choose a category first."), QStringLiteral("Goals"));
        Category_->setFocus();
        return false;
    }
    const std::optional<int32_t> minutes = ReadWeeklyTime(Time_->text().trimmed().toStdString());
    if (!minutes) {
        ShowError(QStringLiteral("\"%1\" is not a time a week (hh:mm, at most 168:00).")
                      .arg(Time_->text()),
                  QStringLiteral("Goals"));
        Time_->setFocus();
        Time_->selectAll();
        return false;
    }
    // The name comes from names_ and not from the box, whose text has been decoded for display and
    // might not compare equal to the stored one.
    goal.Category = names_[static_cast<size_t>(index)];
    goal.Kind = Kind_->currentIndex() == 1 ? GoalKind::AtMost : GoalKind::AtLeast;
    goal.Minutes = *minutes;
    return true;
}

void TfrmGoals::AddClick() {
    CategoryGoal goal;
    if (!ReadFields(goal)) return;
    // One goal a category: adding one for a category that has a goal
    // changes that goal.
    mine_.Set(goal);
    // The goal may be a new entry or an old one changed in place, so its row is looked up by
    // category.
    int row = 0;
    for (size_t i = 0; i < mine_.Categories.size(); ++i)
        if (mine_.Categories[i].Category == goal.Category) row = static_cast<int>(i);
    FillList(row);
    GoalList_->setFocus();
}

void TfrmGoals::EditClick() {
    const int row = GoalList_->currentRow();
    if (row < 0 || row >= static_cast<int>(mine_.Categories.size())) return;
    CategoryGoal goal;
    if (!ReadFields(goal)) return;
    // The goal keeps its place; another goal of the category it now names
    // gives way to it.
    std::vector<CategoryGoal>& list = mine_.Categories;
    // With goals for A, B and C, changing C to A gives A, B, A with kept at 2. The loop then
    // erases row 0 and lowers kept to 1, leaving B, A with the edited goal selected. Running
    // backwards keeps an erase from shifting rows not yet looked at.
    list[static_cast<size_t>(row)] = goal;
    int kept = row;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (i != kept && list[static_cast<size_t>(i)].Category == goal.Category) {
            list.erase(list.begin() + i);
            if (i < kept) --kept;
        }
    }
    FillList(kept);
    GoalList_->setFocus();
}

void TfrmGoals::DeleteClick() {
    const int row = GoalList_->currentRow();
    if (row < 0 || row >= static_cast<int>(mine_.Categories.size())) return;
    mine_.Categories.erase(mine_.Categories.begin() + row);
    // Selects the goal that moved up into the gap, or the new last one: deleting row 2 of three
    // selects row 1, and deleting the only goal gives -1, no selection.
    FillList(std::min(row, static_cast<int>(mine_.Categories.size()) - 1));
    GoalList_->setFocus();
}

bool TfrmGoals::FormCloseQuery() {
    // Text in the category, kind and time fields counts only if Add or Edit has already put it
    // into mine_.
    Goals wanted = mine_;
    // The buttons never touch the aim, so it is taken afresh from the check box; unchecked means
    // no aim, whatever the percent field says.
    wanted.ValueAim.reset();
    if (ValueAim_->isChecked()) {
        const std::optional<int32_t> aim =
            ReadAimPercent(ValuePercent_->text().trimmed().toStdString());
        if (!aim) {
            ShowError(QStringLiteral("\"%1\" is not a percent from -100 to 100.")
                          .arg(ValuePercent_->text()),
                      QStringLiteral("Goals"));
            ValuePercent_->setFocus();
            ValuePercent_->selectAll();
            return false;
        }
        wanted.ValueAim = *aim;
    }
    if (wanted == base_) return true; // nothing changed: nothing written
    std::string error;
    // Both the base and the wanted goals are passed, so that the user's own changes can be told
    // from those made in the file meanwhile. On failure mine_ is still intact and Ok can be tried
    // again.
    if (!WriteGoals(dataPath_, base_, wanted, kWriteWaitMs, &Written, &error)) {
        ShowError(QStringLiteral("The goals could not be saved: %1").arg(platform::Decode(error)),
                  QStringLiteral("Goals"));
        return false;
    }
    return true;
}

} // namespace zorvan
