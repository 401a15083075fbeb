// Real message boxes: what they show, and that nothing in a text is taken
// as markup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/messagebox.h"

namespace {

// Shows message as the user would see it and returns what the box showed and
// how, then closes the box with its default button.
struct Shown {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    Qt::TextFormat labelFormat = Qt::AutoText;
};

Shown ShowAndRead(const platform::Message& message) {
    Shown shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        shown.text = box->text();
        shown.format = box->textFormat();
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown.labelText = label->text();
            shown.labelFormat = label->textFormat();
        }
        box->defaultButton()->click();
    });
    platform::ShowMessage(message);
    return shown;
}

TEST(MessageBox, TextsArePlainText) {
    for (const char* text : {"Delete a category \"<b>Work</b>\"?",
                             "'<u>' is not a valid integer value.", "a & b &amp; <br> c"}) {
        SCOPED_TRACE(text);
        platform::Message m;
        m.text = text;
        m.caption = "Category";
        m.icon = platform::Icon::Question;
        m.buttons = platform::Buttons::YesNo;
        m.defaultAnswer = platform::Answer::Yes;
        const Shown shown = ShowAndRead(m);
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.labelText, text);
        EXPECT_EQ(shown.labelFormat, Qt::PlainText);
    }
}

} // namespace
