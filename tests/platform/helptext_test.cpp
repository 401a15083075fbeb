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

} // namespace
