#pragma once
// The edit-record dialog: the category, start, end and comment of one record
// of a day. EditRecord fills it from the record, runs it and writes the
// record back only when the user confirms with valid input.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "data/util.h"

class QKeyEvent;

namespace platform {
class KeyUpWatcher;
}

namespace zorvan {

class TfrmEditDay : public QDialog {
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
    bool FormCloseQuery();

  public slots:
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormShow();
    void FormKeyUp(QKeyEvent* event);
    void PlaceControls();
    void ShowError(const QString& text);

    platform::KeyUpWatcher* keys_ = nullptr;
    bool escapePressed_ = false;
    // The category names as stored, one per entry of Category, so that the
    // chosen name is written back byte for byte.
    std::vector<std::string> names_;
};

} // namespace zorvan
