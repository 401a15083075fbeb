#include "cli/help.h"

#include <cstring>

#include "cli/commands.h"

namespace zorvan {

namespace {

// "import  [--data FILE] ...": the names in one column, as wide as the
// longest of the usual ones; a longer name is followed by one blank.
std::string Synopsis(const Command& c) {
    const std::string name = c.name;
    if (!*c.synopsis) return name + "\n";
    return name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') + c.synopsis + "\n";
}

const char* const kNotes =
    "FILE is the diary (default: the one the program opens).\n"
    "DAY is one of sun, mon, tue, wed, thu, fri, sat (default mon).\n"
    "PERIOD is a date such as 14.12.26 or 2026-12-14; it selects the period\n"
    "that holds it (the week, month or year, as --by says; default week).\n"
    "DATE is a date such as 14.12.26 or 2026-12-14.\n"
    "@N is a record of a date as list numbers it: @1 starts last.\n";

const char* const kExitStatus =
    "Exit status: 0 success, 1 the diary cannot be read or written (or is in use)\n"
    "or the output cannot be written (a diary saved before is named), 2 a usage\n"
    "error or a bad date or time, 3 an import or a change refused (nothing\n"
    "written), 4 the diary is damaged or has days without a calendar date (what\n"
    "could be read was printed).\n";

} // namespace

std::string Usage() {
    std::string text;
    for (const Command& c : AllCommands())
        text += std::string(text.empty() ? "usage: " : "       ") + "zorvan-cli " + Synopsis(c);
    text += "       zorvan-cli --help | --version\n";
    return text + kNotes;
}

std::string Help(const std::string& command) {
    if (const Command* c = FindCommand(command))
        return "usage: zorvan-cli " + Synopsis(*c) + "\n" + c->description + "\n" + kNotes + "\n" +
               kExitStatus;
    std::string text = Usage() + "\nCommands:\n";
    for (const Command& c : AllCommands()) {
        // Each line of the description in a column of its own.
        std::string name = c.name;
        for (const char* line = c.description; *line;) {
            const char* end = std::strchr(line, '\n');
            text +=
                "  " + name + std::string(11 - name.size(), ' ') + std::string(line, end) + "\n";
            name.clear();
            line = end + 1;
        }
    }
    return text + "\n" + kExitStatus + "See man zorvan-cli for more.\n";
}

int UsageError(std::ostream& err, const std::string& problem) {
    err << "zorvan-cli: " << problem << "\n" << Usage();
    return 2;
}

} // namespace zorvan
