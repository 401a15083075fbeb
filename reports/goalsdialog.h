#pragma once
// The Goals dialog of the reports window: the weekly goals of the diary,
// each a category's (or a compound's) time at least or at most so much a
// week, and the diary's value aim. Nothing is written until Ok, which puts
// the changes into the goals file beside the diary (over what another
// program may have changed meanwhile); Cancel throws them away.
#include <string>
#include <vector>

#include "goals/goals.h"
#include "platform/dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zorvan {

class TfrmGoals : public platform::Dialog {
    Q_OBJECT
  public:
    explicit TfrmGoals(QWidget* parent = nullptr);

    // Fills the dialog with the goals as read from the file (base) and the
    // names a goal may be set for, before it is shown.
    void Prepare(const std::string& dataPath, const Goals& base,
                 const std::vector<std::string>& categories, const std::vector<bool>& exists);

    // What the goals file holds after Ok.
    Goals Written;

    bool FormCloseQuery() override;

    // The buttons' handlers.
    void AddClick();
    void EditClick();
    void DeleteClick();

  private:
    void FillList(int select);
    void ShowSelected();
    // The goal the fields describe; nothing, with the user told why, when
    // the time is not one.
    bool ReadFields(CategoryGoal& goal);

    QListWidget* GoalList_;
    QComboBox* Category_;
    QComboBox* Kind_;
    QLineEdit* Time_;
    QPushButton* Add_;
    QPushButton* Edit_;
    QPushButton* Delete_;
    QCheckBox* ValueAim_;
    QLineEdit* ValuePercent_;
    QPushButton* Ok_ = nullptr;
    QPushButton* Cancel_ = nullptr;

    std::string dataPath_;
    Goals base_;
    Goals mine_;
    std::vector<std::string> names_;
    std::vector<bool> exists_;
};

} // namespace zorvan
