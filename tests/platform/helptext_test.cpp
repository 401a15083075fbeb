// The help that ships with the program, read against the program: every
// topic a window asks for is there, and what the topics say about where
// things are matches the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "data/help.h"
#include "platform/helpviewer.h"

namespace {

platform::HelpFile ShippedHelp() {
    QFile f(QStringLiteral(ZORVAN_BIN_DIR "/zorvan.hlp"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "the help file is not beside the programs";
    return platform::ParseHelpFile(f.readAll());
}

TEST(ShippedHelp, HasEveryTopicTheWindowsAskFor) {
    const platform::HelpFile help = ShippedHelp();
    for (int context : {zorvan::kHelpContents, zorvan::kHelpMainWindow, zorvan::kHelpDays,
                        zorvan::kHelpCategories, zorvan::kHelpRecords, zorvan::kHelpReports,
                        zorvan::kHelpCompounds})
        EXPECT_TRUE(help.count(context) == 1 && !help.at(context).Title.isEmpty())
            << "topic " << context;
}

TEST(ShippedHelp, LinksLeadToTopicsThatExist) {
    const platform::HelpFile help = ShippedHelp();
    static const QRegularExpression link(R"(\]\(topic:(\d+)\))");
    for (const auto& [context, topic] : help) {
        auto it = link.globalMatch(topic.Body);
        while (it.hasNext()) {
            const int target = it.next().captured(1).toInt();
            EXPECT_EQ(help.count(target), 1u) << "topic " << context << " links to " << target;
        }
    }
}

// Statements that once were wrong: what a topic must not say, and what it
// says instead.
TEST(ShippedHelp, SaysWhereThingsAre) {
    const platform::HelpFile help = ShippedHelp();
    const struct {
        int context;
        const char* wrong;
        const char* right;
    } cases[] = {
        // About and Help are in the menu bar's Help menu; there is no window menu.
        {zorvan::kHelpMainWindow, "window menu", "**Help** menu"},
        // Ctrl+Tab only switches to the reports window while it is open.
        {zorvan::kHelpReports, "or with `Ctrl+Tab`", "while it is open"},
        // The chart's line bridges the columns without a value.
        {zorvan::kHelpReports, "leave a gap", "runs straight"},
        // An installed program keeps the diary in the user's data folder.
        {zorvan::kHelpContents, "next to the program", ".local/share/zorvan"},
        {zorvan::kHelpContents, "written when you close", "backups"},
        // The about and help windows close from the keyboard too.
        {zorvan::kHelpMainWindow, "click it to close it)",
         "click it, or press `Escape` or `Enter`, to close it"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(help.count(c.context), 1u);
        // Line breaks in the file are only wrapping.
        const QString body = help.at(c.context).Body.simplified();
        EXPECT_FALSE(body.contains(c.wrong)) << "topic " << c.context << ": " << c.wrong;
        EXPECT_TRUE(body.contains(c.right)) << "topic " << c.context << ": " << c.right;
    }
}

TEST(ShippedHelp, SaysHowToCloseTheHelpWindow) {
    const platform::HelpFile help = ShippedHelp();
    for (int context : {zorvan::kHelpContents, zorvan::kHelpMainWindow}) {
        ASSERT_EQ(help.count(context), 1u);
        EXPECT_TRUE(help.at(context).Body.simplified().contains(
            QRegularExpression("`Escape` or `Ctrl\\+W` closes (this|the) help window")))
            << "topic " << context;
    }
}

// A new user reads the beginning first: it says that the categories come
// before the days, and the days before their records.
QString ReadSource(const char* path) {
    QFile f(QString(ZORVAN_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(f.readAll()).simplified();
}

TEST(ShippedHelp, DocumentsOpenWithTheFirstSteps) {
    const struct {
        const char* name;
        QString text;
        const char* heading; // the first steps, before everything else
        const char* before;  // a heading that must come after them
    } cases[] = {
        {"help", ShippedHelp().at(zorvan::kHelpContents).Body.simplified(), "## First steps",
         "## Topics"},
        {"README", ReadSource("README.md"), "## First steps", "## Set-up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype steps = c.text.indexOf(c.heading);
        ASSERT_GE(steps, 0);
        EXPECT_LT(steps, c.text.indexOf(c.before));
        const QString section = c.text.mid(steps, c.text.indexOf("## ", steps + 3) - steps);
        const qsizetype categories = section.indexOf("Categories...");
        const qsizetype days = section.indexOf("New Day");
        EXPECT_GE(categories, 0);
        EXPECT_LT(categories, days);
        EXPECT_GT(section.indexOf("Add", days), days) << "the records after the days";
        EXPECT_TRUE(section.contains("Sort Days by Date")) << "how to put the days in order";
    }
}

// Every key the help names, and every key bound in a menu, is in the manual
// page's KEYS section.
TEST(ShippedHelp, TheManualPageListsEveryKey) {
    QString manual = ReadSource("resources/zorvan.1");
    manual = manual.mid(manual.indexOf(".SH KEYS"));
    manual = manual.left(manual.indexOf(".SH", 4));
    QStringList keys = {"F1",     "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Y",       "F6",
                        "F7",     "F8",     "Ctrl+Tab",     "Escape",       "Ctrl+W",
                        "Insert", "Delete", "Space",        "Enter",        "Ctrl+C",
                        "Ctrl+1", "Ctrl+2", "Ctrl+3",       "Ctrl+Shift+A", "Shift+F10"};
    static const QRegularExpression key(
        R"(`((?:Ctrl\+|Shift\+|Alt\+)*(?:F\d+|Escape|Enter|Insert|Delete|Space|Tab|Menu|[A-Z0-9]))`)");
    for (const auto& [context, topic] : ShippedHelp()) {
        auto it = key.globalMatch(topic.Body);
        while (it.hasNext())
            keys << it.next().captured(1);
    }
    keys.removeDuplicates();
    for (const QString& k : keys)
        EXPECT_TRUE(manual.contains(k)) << k.toStdString();
}

} // namespace
