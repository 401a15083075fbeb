#pragma once
// The program's help viewer: one help window beside the program's windows,
// showing the topics of the help file "zorvan.hlp" in the executable's
// folder.
//
// The help file is Markdown in UTF-8. A level-one heading that starts with a
// number, "# 5 Days", starts a topic; the lines up to the next such heading
// are its body. Lines before the first topic are notes for whoever edits the
// file. Links between topics are Markdown links to "topic:<number>".
#include <QByteArray>
#include <QString>
#include <map>

class QWidget;

namespace platform {

struct HelpTopic {
    int Context = 0;
    QString Title;
    QString Body; // the Markdown lines, as in the file
};
using HelpFile = std::map<int, HelpTopic>;

// Splits the help file into its topics; a repeated number keeps its first
// topic.
HelpFile ParseHelpFile(const QByteArray& bytes);
// The Markdown the help window shows for a topic: its title as a heading,
// then its body.
QString TopicMarkdown(const HelpTopic& topic);

// Makes zorvan::ShowHelp open, switch and close the help window.
void InstallHelpViewer();
// The help window while it exists, else null.
QWidget* HelpWindow();
// The help file that is read: "zorvan.hlp" next to the executable unless a
// test sets another path (an empty path restores that).
QString HelpFilePath();
void SetHelpFilePath(const QString& path);

} // namespace platform
