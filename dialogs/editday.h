#pragma once
// The edit-record dialog: the category, start, end and comment of one record
// of a day. EditRecord fills it from the record, runs it and writes the
// record back only when the user confirms with valid input.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/util.h"
#include "platform/dialog.h"

namespace zorvan {

class TfrmEditDay : public platform::Dialog {
    Q_OBJECT
  public:
    explicit TfrmEditDay(QWidget* parent = nullptr);
    ~TfrmEditDay() override;

    // Shows the dialog for record, offering the names of categories (a table
    // of TCategory). Returns QDialog::Accepted after writing the record's
    // Name, Start, Stop and Comment, or QDialog::Rejected with the record
    // untouched. Duration and Weight are never changed.
    int EditRecord(TRecord& record, const TArray& categories);

    QComboBox* Category = nullptr;
    QLineEdit* Start = nullptr;
    QLineEdit* Stop = nullptr;
    QLineEdit* Comment = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* CategoryLabel = nullptr;
    QLabel* StartLabel = nullptr;
    QLabel* StopLabel = nullptr;
    QLabel* CommentLabel = nullptr;

    // True when the dialog may close with Ok; reports the first problem and
    // puts the focus on the field to correct.
    bool FormCloseQuery() override;

  protected:
    void FormShow() override;

  private:
    // The category names as stored, one per entry of Category, so that the
    // chosen name is written back byte for byte.
    std::vector<std::string> names_;
    // What the last passing close check read from the fields; EditRecord
    // writes exactly these values.
    struct Checked {
        std::string name;
        int32_t start = 0;
        int32_t stop = 0;
    };
    std::optional<Checked> checked_;
};

} // namespace zorvan
