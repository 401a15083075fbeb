#pragma once
// What the dialog tests share: the stand-in that records and answers
// messages, a help recorder, a way to act inside a dialog's modal loop, and
// ways to reach and drive the dialogs' controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "data/help.h"
#include "data/util.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace dialogtest {

// Records every message and answers it: from Answers, else with the
// message's default button (Yes to the delete questions, Ok to errors).
using Messages = platform::StandIn;

struct HelpLog {
    std::vector<std::pair<const void*, int32_t>> requests;
    HelpLog() {
        zorvan::SetHelpHandler([this](const void* window, int32_t context) {
            requests.emplace_back(window, context);
        });
    }
    ~HelpLog() { zorvan::SetHelpHandler({}); }
};

template <class T> T* Find(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(name);
    if (!child) ADD_FAILURE() << "no control " << name;
    return child;
}
inline QPushButton* Button(QWidget* w, const char* name) {
    return Find<QPushButton>(w, name);
}
inline QLineEdit* Edit(QWidget* w, const char* name) {
    return Find<QLineEdit>(w, name);
}
inline platform::ListView* List(QWidget* w, const char* name) {
    return Find<platform::ListView>(w, name);
}

// Runs fn once the modal dialog is up. A dialog that fn leaves open is a
// failure and is closed, so that a broken test cannot hang.
inline void WhenOpen(QDialog* dialog, std::function<void()> fn) {
    QTimer::singleShot(0, dialog, [dialog, fn] {
        if (!dialog->isVisible()) {
            ADD_FAILURE() << dialog->objectName().toStdString() << " is not open";
            return;
        }
        fn();
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->objectName().toStdString() << " was left open";
            dialog->done(QDialog::Rejected);
        }
    });
}

// A dialog that must not open: closed at once if it does.
inline void MustNotOpen(QDialog* dialog) {
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->objectName().toStdString() << " opened";
            dialog->done(QDialog::Rejected);
        }
    });
}

inline void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QPoint RowPoint(platform::ListView* list, int row) {
    return list->visualRect(list->model()->index(row, 0)).center();
}
inline void ClickRow(platform::ListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(list, row));
}
inline void DoubleClickRow(platform::ListView* list, int row) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(list, row));
}

// Replaces the text of an edit field by typing.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Chooses entry index of a drop-down list with the keyboard.
inline void Choose(QComboBox* box, int index) {
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

inline std::vector<std::string> ColumnTexts(platform::ListView* list, int column = 0) {
    std::vector<std::string> out;
    for (int r = 0; r < list->rowCount(); ++r)
        out.push_back(list->Text(r, column).toStdString());
    return out;
}

} // namespace dialogtest
