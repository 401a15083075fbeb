#pragma once
// The program's help viewer: one help window beside the program's windows,
// showing the topics of the help file "zorvan.hlp" in the executable's
// folder.
//
// The help file is UTF-8 text. Lines before the first topic are notes for
// whoever edits the file. A line "=== <number> <title>" starts a topic; the
// lines up to the next such line are its body:
//   - a blank line separates paragraphs;
//   - "## text" is a heading, "- text" an item of a bulleted list;
//   - "**text**" is shown bold, "`text`" as a key or control name;
//   - "[[7]]" links to topic 7 under its title, "[[7|text]]" with text.
#include <QByteArray>
#include <QString>
#include <map>

class QWidget;

namespace platform {

struct HelpTopic {
    int Context = 0;
    QString Title;
    QString Body; // the marked-up lines, as in the file
};
using HelpFile = std::map<int, HelpTopic>;

// Reads the help file format; a repeated number keeps its first topic.
HelpFile ParseHelpFile(const QByteArray& bytes);
// The topic's body as HTML, its links as "topic:<number>".
QString TopicToHtml(const HelpTopic& topic, const HelpFile& file);

// Makes zorvan::ShowHelp open, switch and close the help window.
void InstallHelpViewer();
// The help window while it exists, else null.
QWidget* HelpWindow();
// The help file that is read: "zorvan.hlp" next to the executable unless a
// test sets another path (an empty path restores that).
QString HelpFilePath();
void SetHelpFilePath(const QString& path);

} // namespace platform
