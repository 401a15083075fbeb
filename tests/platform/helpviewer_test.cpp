// The help viewer: the help file's format, and the help window that
// zorvan::ShowHelp opens, switches and closes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <vector>

#include "data/help.h"
#include "platform/helpviewer.h"
#include "platform/messagebox.h"

namespace {

using platform::HelpWindow;

// Gives each test a help file of its own with the topics 0, 4 and 7, and routes zorvan::ShowHelp
// to the viewer. The file path, the handler and the help window outlive a single test object, so
// TearDown has to reset them.
class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without a help file.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("zorvan.hlp");
        // The line before the first heading belongs to no topic. Topic 9 is left out on purpose of
        // this list: MissingFileOrTopicIsReported asks for it.
        Write("notes before the first topic\n"
              "# 0 Contents\n"
              "See [The main window](topic:4) and [the records](topic:7).\n"
              "# 4 The main window\n"
              "Press `F1`.\n\nBack to [Contents](topic:0).\n"
              "# 7 Records\n"
              "- one\n- two\n");
        platform::SetHelpFilePath(path);
        platform::InstallHelpViewer();
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so this also suits tests that opened no window.
        // Without it the next test could start with a window left over, and
        // TopicOpensTheHelpWindow expects none.
        delete HelpWindow();
        platform::SetHelpFilePath(QString());
        zorvan::SetHelpHandler({});
    }
    // Replaces the whole file. A failed ASSERT_TRUE leaves only this helper, not the function that
    // called it.
    void Write(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Finds the text view by its object name. The help window must exist, since the result of
    // HelpWindow() is used unchecked.
    QTextBrowser* Browser() { return HelpWindow()->findChild<QTextBrowser*>("Topic"); }
    // The rendered text without its Markdown marks: "Press `F1`." reads "Press F1." here.
    QString Shown() { return Browser()->toPlainText(); }

    QTemporaryDir dir;
    QString path;
    platform::StandIn user;
    // A reference to the list inside user, so messages added during a test show up here at once.
    std::vector<platform::Message>& messages = user.Shown;
    // Only the addresses matter: they tell ShowHelp which owner is asking, and the two variables
    // stand for two different owners.
    int owner = 0, otherOwner = 0;
};

TEST(HelpFileFormat, TopicsTitlesAndBodies) {
    // Covers the format's edge cases in one text: Windows line ends, a note before the first
    // topic, extra spaces around a title, blank lines around a body, and two lines that look like
    // topic headings but stay in the body because one has no number and the other two hash signs.
    const platform::HelpFile file =
        platform::ParseHelpFile("a note\r\n# 0 Contents\r\nline one\r\n\r\n#   12   Spaced title "
                                " \n\nbody\n# x not a topic\n## 13 a heading inside\n\n\n"
                                "# 12 Repeated\nignored\n");
    // Topics 0 and 12 only: the second "# 12" adds nothing, and the checks below show that the
    // first one's title and body are kept.
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file.at(0).Title, "Contents");
    EXPECT_EQ(file.at(0).Body, "line one\n");
    EXPECT_EQ(file.at(12).Title, "Spaced title");
    EXPECT_EQ(file.at(12).Body, "body\n# x not a topic\n## 13 a heading inside\n");
    EXPECT_TRUE(platform::ParseHelpFile("").empty());
}

// Qt's own Markdown rendering shows the topic: bold, key names, lists,
// headings, and links that stay "topic:<number>".
TEST(HelpFileFormat, TopicsAreShownAsMarkdown) {
    const platform::HelpFile file = platform::ParseHelpFile(
        "# 1 Title\n**b** `Esc`\n[Days](topic:5) [nine](topic:9)\n- a\n  more\n- c\n\n## Head\n");
    QTextDocument document;
    document.setMarkdown(platform::TopicMarkdown(file.at(1)));
    // A single line break within a paragraph or list item becomes a space, which is why "Esc" and
    // "Days" share a line, as do "a" and "more". The topic's title comes first, as a heading of
    // level 1.
    EXPECT_EQ(document.toPlainText(), "Title\nb Esc Days nine\na more\nc\nHead");
    const QString html = document.toHtml();
    EXPECT_TRUE(html.contains("href=\"topic:5\""));
    EXPECT_TRUE(html.contains("href=\"topic:9\""));
    EXPECT_TRUE(html.contains("font-weight:700"));
    EXPECT_EQ(document.firstBlock().blockFormat().headingLevel(), 1);
    EXPECT_EQ(document.lastBlock().blockFormat().headingLevel(), 2);
}

TEST_F(HelpViewerTest, TopicOpensTheHelpWindow) {
    EXPECT_EQ(HelpWindow(), nullptr);
    zorvan::ShowHelp(&owner, 4);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(HelpWindow()->isWindow());
    EXPECT_EQ(HelpWindow()->objectName(), "HelpWindow");
    EXPECT_EQ(HelpWindow()->windowTitle(), "Zorvan Calculator Help");
    EXPECT_TRUE(Shown().startsWith("The main window"));
    EXPECT_TRUE(Shown().contains("Press F1."));
    EXPECT_TRUE(messages.empty());
}

TEST_F(HelpViewerTest, IsAnnouncedAsAWindowWithItsTitle) {
    zorvan::ShowHelp(&owner, 4);
    // This is the interface that assistive software such as a screen reader gets its information
    // from.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(HelpWindow());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Window);
    EXPECT_EQ(iface->text(QAccessible::Name), "Zorvan Calculator Help");
}

TEST_F(HelpViewerTest, EscapeAndCtrlWCloseHelpWhenReleased) {
    // Pressed and released on the control that has the focus in help; a
    // release whose press went elsewhere (the Escape that closed a message
    // box) leaves help open.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Whether the key press is sent to the control before the release.
        bool pressSeen;
        bool closes;
    } cases[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier, true, true},
                 {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true, true},
                 {"Escape released only", Qt::Key_Escape, Qt::NoModifier, false, false},
                 {"W alone", Qt::Key_W, Qt::NoModifier, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorvan::ShowHelp(&owner, 4);
        ASSERT_TRUE(HelpWindow()->isVisible());
        // Both pointers are taken before the first close and used after it, so the test relies on
        // closing to hide the window and not destroy it.
        for (QWidget* target :
             {static_cast<QWidget*>(Browser()), HelpWindow()->findChild<QWidget*>("Contents")}) {
            // The pass for the previous control may have closed help, so it is opened again for
            // this one.
            zorvan::ShowHelp(&owner, 4);
            if (c.pressSeen) QTest::keyPress(target, c.key, c.modifiers);
            QTest::keyRelease(target, c.key, c.modifiers);
            EXPECT_EQ(HelpWindow()->isVisible(), !c.closes) << target->objectName().toStdString();
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(HelpViewerTest, ContentsLinksAndTheContentsButton) {
    zorvan::ShowHelp(&owner, 0);
    EXPECT_TRUE(Shown().startsWith("Contents"));
    EXPECT_TRUE(Shown().contains("See The main window and the records."));
    // Another request reuses the same window.
    QWidget* window = HelpWindow();
    zorvan::ShowHelp(&otherOwner, 7);
    EXPECT_EQ(HelpWindow(), window);
    EXPECT_TRUE(Shown().startsWith("Records"));
    // Emits the browser's own signal in place of a click, so the link's position on the screen
    // need not be known.
    emit Browser()->anchorClicked(QUrl("topic:4"));
    EXPECT_TRUE(Shown().startsWith("The main window"));
    auto* back = HelpWindow()->findChild<QPushButton*>("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEnabled());
    // The topics shown so far are 0, 7 and 4, so one step back from 4 leads to 7, "Records".
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(Shown().startsWith("Records"));
    auto* contents = HelpWindow()->findChild<QPushButton*>("Contents");
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->text(), "Contents");
    QTest::mouseClick(contents, Qt::LeftButton);
    EXPECT_TRUE(Shown().startsWith("Contents"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(HelpViewerTest, CloseRequestClosesOnlyForAnOwnerThatOpenedIt) {
    zorvan::ShowHelp(&owner, 4);
    // The topic number -1 asks to close help. It has no effect for this owner, and the window
    // opened for the other one stays.
    zorvan::ShowHelp(&otherOwner, -1); // never asked for help
    EXPECT_TRUE(HelpWindow()->isVisible());
    zorvan::ShowHelp(&owner, -1);
    // Either outcome counts as closed: the window is gone or merely hidden.
    EXPECT_TRUE(HelpWindow() == nullptr || !HelpWindow()->isVisible());
    // Closing again, or before any help was opened, is harmless.
    zorvan::ShowHelp(&owner, -1);
    EXPECT_TRUE(messages.empty());
    // It opens again afterwards.
    zorvan::ShowHelp(&owner, 5 + 2);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(Shown().startsWith("Records"));
}

TEST_F(HelpViewerTest, MissingFileOrTopicIsReported) {
    platform::SetHelpFilePath(dir.filePath("nothing.hlp"));
    zorvan::ShowHelp(&owner, 4);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Help");
    EXPECT_TRUE(messages[0].text.contains("nothing.hlp")) << messages[0].text.toStdString();
    EXPECT_TRUE(HelpWindow() == nullptr || !HelpWindow()->isVisible());

    // With the path put right the next request gets as far as looking for the topic, so the
    // earlier failure to read the file does not stick.
    platform::SetHelpFilePath(path);
    zorvan::ShowHelp(&owner, 9);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, "Help");
    EXPECT_EQ(messages[1].text, "The help file has no topic 9.");
    EXPECT_TRUE(HelpWindow() == nullptr || !HelpWindow()->isVisible());

    // A help window already open keeps its topic.
    zorvan::ShowHelp(&owner, 4);
    // The failed request must neither close the window nor replace topic 4 in it.
    zorvan::ShowHelp(&owner, 9);
    EXPECT_TRUE(HelpWindow()->isVisible());
    EXPECT_TRUE(Shown().startsWith("The main window"));
}

TEST_F(HelpViewerTest, HelpFromAModalDialogStaysUsable) {
    QDialog dialog;
    // Starts as true, so the test also fails if the timer's function does not get as far as its
    // check.
    bool blocked = true;
    // exec() does not return until the dialog is closed, so the request for help is queued first
    // and runs inside the dialog's event loop. Qt lets a modal dialog's own descendants receive
    // input, hence the check for the help window's parent.
    QTimer::singleShot(0, [&] {
        zorvan::ShowHelp(&dialog, 7);
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(HelpWindow()->isVisible());
        // A window that a modal dialog blocks gets no input at all.
        blocked = QApplication::activeModalWidget() == &dialog &&
                  !dialog.isAncestorOf(HelpWindow()) && HelpWindow()->parentWidget() != &dialog;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(blocked);
    // Asked again without a dialog, it is a window of its own once more.
    zorvan::ShowHelp(&owner, 4);
    EXPECT_TRUE(HelpWindow()->isVisible());
    // No parent is left over from the dialog, which would otherwise take the help window with it
    // when destroyed.
    EXPECT_EQ(HelpWindow()->parentWidget(), nullptr);
    EXPECT_TRUE(Shown().startsWith("The main window"));
}

TEST_F(HelpViewerTest, DefaultFileIsNextToTheExecutable) {
    // SetUp has set a path of its own; an empty one brings back the default.
    platform::SetHelpFilePath(QString());
    EXPECT_EQ(platform::HelpFilePath(),
              QDir(QCoreApplication::applicationDirPath()).filePath("zorvan.hlp"));
}

} // namespace
