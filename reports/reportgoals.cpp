// The reports window's goals: the Goals check that adds the Goal column to
// the table, and the Goals dialog. Like the period choice they live in the
// week list's context menu and in keys of the window, so that the window's
// first look stays as it always was.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "goals/progress.h"
#include "platform/deferred.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "reports/goalsdialog.h"
#include "reports/report.h"

namespace zorvan {

void TfrmReport::CreateGoalActions() {
    periodMenu_->addSeparator();
    goalsAction_ = new QAction(QStringLiteral("Goals"), this);
    goalsAction_->setObjectName(QStringLiteral("ShowGoals"));
    goalsAction_->setCheckable(true);
    goalsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    periodMenu_->addAction(goalsAction_);
    connect(goalsAction_, &QAction::triggered, this, [this](bool on) { SetGoalsShown(on); });
    editGoalsAction_ = new QAction(QStringLiteral("Goals..."), this);
    editGoalsAction_->setObjectName(QStringLiteral("EditGoals"));
    editGoalsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    periodMenu_->addAction(editGoalsAction_);
    connect(editGoalsAction_, &QAction::triggered, this, [this] { EditGoals(); });
    addActions({goalsAction_, editGoalsAction_});
    GoalsDialog = new TfrmGoals(this);
}

void TfrmReport::SetGoalsShown(bool on) {
    goalsAction_->setChecked(on);
    if (on == goalsShown_) return;
    goalsShown_ = on;
    LastWeekIndex = -2;
    platform::PostRequest(this, kTableRequest);
}

void TfrmReport::AddGoalsToTable() {
    if (!goalsShown_ || DataPath.empty()) return;
    const GoalsState goals = ReadGoals(DataPath);
    // An unreadable file shows no goals here; the Goals dialog says why.
    if (goals.Status != GoalsState::Status::Read) return;
    AddGoalColumn(Model, goals.Found, SelectedWeekStarts(), period_,
                  Percentage_->isChecked() ? ReportMode::Percentage : ReportMode::Time);
}

void TfrmReport::EditGoals() {
    if (DataPath.empty()) return;
    const GoalsState state = ReadGoals(DataPath);
    if (state.Status == GoalsState::Status::Unreadable) {
        platform::ShowError(
            this,
            QStringLiteral("The goals cannot be read: %1").arg(platform::Decode(state.Message)),
            QStringLiteral("Goals"));
        return;
    }
    // The names a goal may be set for: the categories of the table and of
    // the reports, then the compounds; and those of goals whose category is
    // gone, so that they can be changed or deleted.
    static const TArray noTable{&TCategory::Class};
    const TArray& categories = CategoryTable ? *CategoryTable : noTable;
    const TArray& compounds = CompoundTable ? *CompoundTable : noTable;
    std::vector<std::string> names;
    std::vector<bool> exists;
    auto add = [&](const std::string& name, bool known) {
        if (std::find(names.begin(), names.end(), name) != names.end()) return;
        names.push_back(name);
        exists.push_back(known);
    };
    for (int32_t i = 0; i < categories.Count(); ++i)
        add(categories.Get(i)->Name, true);
    for (int32_t i = 0; i < ReportCategories.Count(); ++i)
        add(ReportCategories.Get(i)->Name,
            GoalCategoryExists(categories, compounds, ReportCategories.Get(i)->Name));
    for (int32_t i = 0; i < compounds.Count(); ++i)
        add(compounds.Get(i)->Name, true);
    for (const CategoryGoal& goal : state.Found.Categories)
        add(goal.Category, GoalCategoryExists(categories, compounds, goal.Category));
    GoalsDialog->Prepare(DataPath, state.Found, names, exists);
    if (GoalsDialog->exec() != QDialog::Accepted) return;
    if (goalsShown_) {
        LastWeekIndex = -2;
        platform::PostRequest(this, kTableRequest);
    }
}

} // namespace zorvan
