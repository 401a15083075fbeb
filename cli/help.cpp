/*
 * Builds the texts for help and for a mistyped command line. Synopses and descriptions are taken
 * from the table of commands, while the notes on placeholders and exit statuses are fixed texts
 * here that must be kept in step by hand. NearestName tries a unique prefix first and then counts
 * typing slips; its result suits UsageError's last argument, where an empty string leaves the
 * suggestion out. No state is kept between calls.
 */
#include "cli/help.h"

#include <algorithm>
#include <cstring>

#include "cli/commands.h"

namespace zorvan {

namespace {

// "import  [--data FILE] ...": the names in one column, as wide as the
// longest of the usual ones; a longer name is followed by one blank.
std::string Synopsis(const Command& c) {
    const std::string name = c.name;
    if (!*c.synopsis) return name + "\n";
    // The synopses line up at column 8: "import" gets two blanks, a name of seven letters or more
    // gets one.
    return name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') + c.synopsis + "\n";
}

const char* const kNotes =
    "FILE is the diary (default: the one the program opens).\n"
    "DAY is one of sun, mon, tue, wed, thu, fri, sat (default mon).\n"
    "PERIOD is a date such as 14.12.26 or 2026-12-14; it selects the period\n"
    "that holds it (the week, month or year, as --by says; default week).\n"
    "It may be a word: today, yesterday, week, lastweek, month, lastmonth,\n"
    "year, lastyear (or :week, ... as Timewarrior writes them), which\n"
    "selects the periods that hold its dates.\n"
    "DATE is a date such as 14.12.26 or 2026-12-14, or such a word.\n"
    "TIME is HH:MM (today), yesterday HH:MM, YYYY-MM-DD HH:MM or\n"
    "YYYY-MM-DDTHH:MM; a time later than now is refused.\n"
    "@N is a record of a date as list numbers it: @1 starts last.\n"
    "Options may stand before or after the command's name.\n";

const char* const kExitStatus =
    "Exit status: 0 success, 1 the diary cannot be read or written (or is in use)\n"
    "or the output cannot be written (a diary saved before is named), 2 a usage\n"
    "error or a bad date or time, 3 an import or a change refused (nothing\n"
    "written), 4 the diary is damaged or has days without a calendar date (what\n"
    "could be read was printed).\n";

} // namespace

std::string Usage() {
    std::string text;
    // The text is empty only for the first command, so "usage: " appears once and the rest get
    // seven blanks of the same width.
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
        // Each line of a description, the last included, must end in a newline, since strchr's
        // result is used unchecked.
        for (const char* line = c.description; *line;) {
            const char* end = std::strchr(line, '\n');
            // The subtraction is unsigned, so a command's name may have at most 11 letters.
            text +=
                "  " + name + std::string(11 - name.size(), ' ') + std::string(line, end) + "\n";
            // With the name emptied, the following lines are padded by the full 11 blanks and stay
            // in the column.
            name.clear();
            line = end + 1;
        }
    }
    return text + "\n" + kExitStatus + "See man zorvan-cli for more.\n";
}

int UsageError(std::ostream& err, const std::string& problem, const std::string& meant) {
    err << "zorvan-cli: " << problem;
    if (meant.empty())
        err << ".";
    else
        err << "; did you mean '" << meant << "'?";
    err << " See zorvan-cli --help.\n";
    return 2;
}

namespace {

// The typing slips between a and b: letters changed, left out, added, and
// two neighbours swapped (each counts one).
size_t Slips(const std::string& a, const std::string& b) {
    const size_t n = a.size(), m = b.size();
    // d[i][j] is the fewest slips between the first i letters of a and the first j of b; row and
    // column 0 stand for an empty beginning.
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap counts once: "ilst" against "list" gives 1 here, where two changed letters
            // would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

} // namespace

std::string NearestName(const std::string& typed, const std::vector<std::string>& names) {
    // What counts of an option is its name after the dashes.
    const size_t dashes = typed.rfind("--", 0) == 0 ? 2 : 0;
    // A prefix needs at least two letters after any dashes.
    if (typed.size() >= dashes + 2) {
        std::string only;
        int starting = 0;
        for (const std::string& name : names) {
            if (name.size() > typed.size() && name.compare(0, typed.size(), typed) == 0) {
                only = name;
                ++starting;
            }
        }
        // Several names with this beginning decide nothing, so the slips are counted instead.
        if (starting == 1) return only;
    }
    std::string best;
    size_t fewest = 0;
    // More slips than a third of the word would suggest a word that was
    // not meant.
    const size_t most = std::max<size_t>(1, std::min<size_t>(2, (typed.size() - dashes) / 3));
    for (const std::string& name : names) {
        const size_t slips = Slips(typed, name);
        // On a tie the earlier name stays, so the order of names matters.
        if (slips <= most && (best.empty() || slips < fewest)) {
            best = name;
            fewest = slips;
        }
    }
    return best;
}

} // namespace zorvan
