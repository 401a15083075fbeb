// Real message boxes: what they show, that nothing in a text is taken as
// markup, and the window they belong to. The folders that save-file dialogs
// start in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/messagebox.h"
#include "platform/opener.h"
#include "support/test_environment.h"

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

TEST(MessageBox, BelongsToTheWindowTheUserWorksIn) {
    // The text is about the first window; the user works in the second.
    QWidget first, second;
    first.setWindowTitle("first");
    second.setWindowTitle("second");
    first.show();
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        parent = box->parentWidget();
        transientParent = box->windowHandle()->transientParent();
        box->defaultButton()->click();
    });
    platform::ShowError(&first, "Cannot write the file.", "Reports");
    EXPECT_EQ(parent, &second);
    EXPECT_EQ(transientParent, second.windowHandle());
    // Without an active window, a box belongs to the window it names.
    second.hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(platform::Opener(&first), &first);
    EXPECT_EQ(platform::Opener(nullptr), nullptr);
}

class SaveFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        platform::ForgetSaveFolders();
        QDir(home.path()).mkpath(".config");
        QDir(home.path()).mkpath("Bilder");
    }
    void TearDown() override { platform::ForgetSaveFolders(); }
    void UserDirs(const QByteArray& lines) {
        QFile f(home.filePath(".config/user-dirs.dirs"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
    }
    QTemporaryDir home;
    zorvan::testsupport::ScopedEnvironment homeVariable{"HOME", home.path().toStdString()};
    zorvan::testsupport::ScopedEnvironment config{"XDG_CONFIG_HOME",
                                                  home.filePath(".config").toStdString()};
};

TEST_F(SaveFolderTest, FirstTheUsersFolderOfTheKindElseHome) {
    // Pictures go to the user's pictures folder; the documents folder named
    // here does not exist, so documents start at home.
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(platform::SaveFolder(platform::SaveKind::Picture), home.filePath("Bilder"));
    EXPECT_EQ(platform::SaveFolder(platform::SaveKind::Document), home.path());
    // Without XDG user directories, the usual names count where they exist.
    QFile::remove(home.filePath(".config/user-dirs.dirs"));
    QDir(home.path()).mkpath("Documents");
    EXPECT_EQ(platform::SaveFolder(platform::SaveKind::Picture), home.path());
    EXPECT_EQ(platform::SaveFolder(platform::SaveKind::Document), home.filePath("Documents"));
}

TEST_F(SaveFolderTest, ThenTheFolderLastChosenForTheKind) {
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    platform::StandIn user;
    QDir(home.path()).mkpath("charts");
    user.SaveFileName = [&](const QString&) { return home.filePath("charts/week.png"); };
    EXPECT_EQ(platform::AskSaveFileName(nullptr, "Save picture", "chart.png", "PNG (*.png)",
                                        platform::SaveKind::Picture),
              home.filePath("charts/week.png"));
    // Cancelled: the folder stays.
    user.SaveFileName = nullptr;
    EXPECT_EQ(platform::AskSaveFileName(nullptr, "Save picture", "chart.png", "PNG (*.png)",
                                        platform::SaveKind::Picture),
              QString());
    platform::AskSaveFileName(nullptr, "Export CSV", "report.csv", "CSV (*.csv)",
                              platform::SaveKind::Document);
    const std::vector<QString> expected = {home.filePath("Bilder/chart.png"),
                                           home.filePath("charts/chart.png"),
                                           home.filePath("report.csv")};
    EXPECT_EQ(user.SaveFileStarts, expected);
    // A chosen folder that has gone since is not offered again.
    QDir(home.filePath("charts")).removeRecursively();
    EXPECT_EQ(platform::SaveFolder(platform::SaveKind::Picture), home.filePath("Bilder"));
}

} // namespace
