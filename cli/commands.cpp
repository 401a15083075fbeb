/*
 * Describes each command of zorvan-cli as one row of a table: its texts, the options and operand
 * counts it accepts, its formats, an optional extra check and a pointer to the function that runs
 * it. Nothing is run here; a caller finds a row through FindCommand, or walks AllCommands, and
 * then reads the row or calls its pointers. ChartNeeds and ImportNeeds are local to the file and
 * are reached through the needs pointers of the chart and import rows. The table is built once and
 * never changed, so references and pointers into it can be kept while the program runs.
 */
#include "cli/commands.h"

namespace zorvan {

namespace {

// What a line must hold beyond its operands.
std::string ChartNeeds(const CommandLine& line) {
    // An operand count cannot express that an option is required, so chart gets this check through
    // its needs pointer. The order of the tests decides the message: a line that lacks both
    // options is told about --rows alone, and about --png once --rows is there. Only emptiness is
    // tested; a name that matches no row of the report passes here.
    if (line.rows.empty()) return "chart needs --rows";
    // The picture goes to a file, so chart has no output without a path. This looks at the text of
    // the path alone; whether a file can be written there shows when the picture is drawn, with
    // the reason coming back through the error string of ChartWriter.
    if (line.png.empty()) return "chart needs --png";
    // An empty string means that nothing is missing, the same answer that a nullptr in needs
    // stands for. Any other text is taken as the problem, so a new test here must return a message
    // that can be shown to the user as it is.
    return "";
}

// Import's counterpart of ChartNeeds, with the same contract: the message to show, or an empty
// string. The source's form has to be named because the command takes two and this check picks no
// default. For example, "import history.json" has the one operand its row asks for, so the count
// is right, and it is this check that stops it.
std::string ImportNeeds(const CommandLine& line) {
    // Only a missing form is caught here; the value itself is not compared with timew or csv. A
    // third form would need its name added to this message as well as to the synopsis and the
    // description in the import row, since the three texts are written out separately.
    if (line.from.empty()) return "import needs --from timew or --from csv";
    // A --from that is not empty is enough for this check. SOURCE is not looked at, as the operand
    // counts of the row, 1 to 1, already cover it.
    return "";
}

// A shorter name for the rows below. It is the largest size_t, so no number of operands can be
// above it, and a row with {0, kMany} can have neither too few nor too many. That is why those
// rows give no problem text, while bounded ones do: {1, 2, ...} for start takes CATEGORY alone or
// with COMMENT, and its text is for 0 operands or 3.
constexpr size_t kMany = Operands::kMany;

} // namespace

// Every command, in the order the help lists them. Parsing, the usage and the
// help all come from here.
const std::vector<Command>& AllCommands() {
    // Rows are filled by position, in the field order of Command. Name, synopsis and description
    // share one type, as do options and formats, so swapping two of them still compiles. Empty
    // braces hold a place: a row that sets undoable must first give operandKind and operandWords,
    // and a row that ends earlier leaves it false. The first format is the default, so reordering
    // {"csv", "tsv"} would change what records prints without --format. Counts are only a coarse
    // test: modify's 2 to 4 admits "end 17:30" (2), "@2 end 17:30" (3) and "@2 range 16:00 17:30"
    // (4), but cannot tell the shapes apart.
    static const std::vector<Command> commands = {
        {"dump",
         "[--data FILE]",
         "Prints the diary's three tables as one JSON object.\n",
         {"--data"},
         {},
         {},
         nullptr,
         RunDumpCommand},
        {"weeks",
         "[--data FILE] [--first-day DAY] [--by week|month|year]\n"
         "                          [--format text|json] [PERIOD ...]",
         "Prints the period list of the reports window, one period a line:\n"
         "weeks (dd.mm.yy .. dd.mm.yy), months (mm.yy) or years (yyyy);\n"
         "with PERIODs, only the periods that hold them.\n",
         {"--data", "--first-day", "--by", "--format"},
         {0, kMany},
         {"text", "json"},
         nullptr,
         RunWeeksCommand,
         ValueKind::Date},
        {"report",
         "[--data FILE] [--first-day DAY] [--by week|month|year]\n"
         "                          [--mode time|percent] [--format text|tsv|csv|json]\n"
         "                          [--averages] [--goals] [--all | PERIOD ...]",
         "Prints the report table of the given periods, as the reports window\n"
         "shows it. --averages adds the Average column after Sum.\n"
         "--goals adds the Goal column: each goal for the periods' days; a Sum\n"
         "over its budget ends in \u25B2, one under its aim in \u25BC.\n"
         "--format json gives the cells as numbers: minutes, or percents.\n",
         {"--data", "--first-day", "--by", "--mode", "--format", "--averages", "--goals", "--all"},
         {0, kMany},
         {"text", "tsv", "csv", "json"},
         nullptr,
         RunReportCommand,
         ValueKind::Date},
        {"chart",
         "[--data FILE] [--first-day DAY] [--by week|month|year]\n"
         "                          [--mode time|percent] [--averages]\n"
         "                          [--all | PERIOD ...] --rows NAME[,NAME ...] --png FILE",
         "Draws the chart of the given rows of that report into a PNG picture\n"
         "(the Average column is never drawn).\n",
         {"--data", "--first-day", "--by", "--mode", "--averages", "--all", "--rows", "--png"},
         {0, kMany},
         {},
         ChartNeeds,
         RunChartCommand,
         ValueKind::Date},
        {"records",
         "[--data FILE] [--format csv|tsv]\n"
         "                          [--since DATE] [--until DATE]",
         "Prints every record of every day: date,start,end,category,comment;\n"
         "--since and --until keep the days from and up to a date.\n",
         {"--data", "--format", "--since", "--until"},
         {},
         {"csv", "tsv"},
         nullptr,
         RunRecordsCommand},
        {"import",
         "[--data FILE] --from timew|csv [--calculate] [--dry-run] [--strict]\n"
         "                          [--any-date] [--map TAG=CATEGORY ...] SOURCE",
         "Adds the records of a Timewarrior export (timew export) or of a CSV file in\n"
         "the form that records prints to the diary, as new days. SOURCE - is standard input.\n"
         "A tag takes the diary's category that differs in letter case only.\n"
         "A day the diary has with the same records is passed over, so the same\n"
         "history may be imported again. An open day whose records the source\n"
         "holds, with more besides, gets those it lacks; a day the diary keeps\n"
         "otherwise is named on a skipped: line and left as it is.\n"
         "--strict refuses the whole import on such a day instead.\n"
         "--map TAG=CATEGORY sends a tag (or a CSV category) to a category the\n"
         "diary has; it may be given again for other tags.\n"
         "Dates before 1900 or more than a year ahead are refused as mistyped;\n"
         "--any-date takes them.\n"
         "--calculate closes the imported days before today; refused when the\n"
         "import would add categories, which have no weight yet.\n"
         "--dry-run lists the days, new categories and skipped intervals.\n",
         {"--data", "--from", "--calculate", "--dry-run", "--strict", "--any-date", "--map"},
         {1, 1, "import needs one SOURCE (- for standard input)"},
         {},
         ImportNeeds,
         RunImportCommand,
         ValueKind::File,
         {},
         /*undoable=*/true},
        {"calculate",
         "[--data FILE] [--before DATE] [--dry-run]",
         "Closes every open day dated before DATE (default today) exactly as\n"
         "Calculate! does, with the weights of the category table.\n"
         "--dry-run lists those days and writes nothing.\n",
         {"--data", "--before", "--dry-run"},
         {},
         {},
         nullptr,
         RunCalculateCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"merge",
         "[--data FILE] [--dry-run] OTHER",
         "Merges the diary OTHER, another copy of it, into the diary. Its\n"
         "days come in, each before the diary's days of later dates; a day\n"
         "the diary holds alike is kept once. A differing day of a date the\n"
         "diary has is kept beside the diary's; a category or compound of the\n"
         "same name that differs, under \"NAME (conflict)\"; each such is\n"
         "listed as a conflict. A damaged OTHER is refused (status 4).\n"
         "--dry-run lists what would come in and writes nothing.\n",
         {"--data", "--dry-run"},
         {1, 1, "merge needs one OTHER diary"},
         {},
         nullptr,
         RunMergeCommand,
         ValueKind::File,
         {},
         /*undoable=*/true},
        {"start",
         "[--data FILE] [--at TIME] CATEGORY [COMMENT]",
         "Starts a running record of CATEGORY now (or at --at). One\n"
         "that runs already is stopped at that minute first. Refused on a\n"
         "date whose days are all closed.\n",
         {"--data", "--at"},
         {1, 2, "start needs CATEGORY [COMMENT]"},
         {},
         nullptr,
         RunStartCommand,
         ValueKind::Category,
         {},
         /*undoable=*/true},
        {"stop",
         "[--data FILE] [--at TIME] [--as CATEGORY]",
         "Stops the running record now (or at --at) and writes it into\n"
         "the open day of its date, or a new day; past midnight it is cut,\n"
         "each date keeping the minutes that passed on it. --as books it under\n"
         "CATEGORY of the category table, for a record whose own category the\n"
         "table no longer has. A stop in the minute of the start writes no\n"
         "record of length 0: it removes the running record (\"nothing to stop\").\n",
         {"--data", "--at", "--as"},
         {},
         {},
         nullptr,
         RunStopCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"status",
         "[--data FILE] [--format text|json]",
         "Prints the running record and today so far: the minutes and value\n"
         "of each open day of today, and its gaps and overlaps; --format json\n"
         "prints them as one object, for status bars and scripts.\n",
         {"--data", "--format"},
         {},
         {"text", "json"},
         nullptr,
         RunStatusCommand},
        {"add",
         "[--data FILE] [--date DATE] START END CATEGORY [COMMENT]",
         "Adds a record to the open day of DATE (default today), or a new\n"
         "day; an END before START runs over midnight, one record in the day\n"
         "of DATE. A record of length 0 or one the date holds already is\n"
         "refused; one that overlaps another is added with a warning.\n",
         {"--data", "--date"},
         {3, 4, "add needs START END CATEGORY [COMMENT]"},
         {},
         nullptr,
         RunAddCommand,
         ValueKind::Category,
         {},
         /*undoable=*/true},
        {"list",
         "[--data FILE] [--since DATE] [--until DATE] [--format text|json]\n"
         "                          [DATE]",
         "Lists the records of DATE (default today), earliest first, each with\n"
         "the number the record commands take (@1 starts last), its day when\n"
         "the date has several, start, end, length and comment; the running\n"
         "record of that date is shown without a number. A word (week,\n"
         "lastweek ...) or --since and --until list each date of a span.\n",
         {"--data", "--since", "--until", "--format"},
         {0, 1, "list takes one DATE"},
         {"text", "json"},
         nullptr,
         RunListCommand},
        {"continue",
         "[--data FILE] [--at HH:MM] [--date DATE] [@N | CATEGORY]",
         "Starts again the category and comment of the record that ended last\n"
         "among today's and yesterday's, of record @N (of --date), or of\n"
         "CATEGORY's latest record. One that runs is stopped first, as start\n"
         "stops it.\n",
         {"--data", "--at", "--date"},
         {0, 1, "continue takes @N or one CATEGORY"},
         {},
         nullptr,
         RunContinueCommand,
         ValueKind::Category,
         {},
         /*undoable=*/true},
        {"cancel",
         "[--data FILE]",
         "Removes the running record without writing it into the diary, and\n"
         "prints what it held.\n",
         {"--data"},
         {},
         {},
         nullptr,
         RunCancelCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"modify",
         "[--data FILE] [--date DATE] [@N] start|end HH:MM\n"
         "                          | [@N] range HH:MM HH:MM",
         "Sets the start, the end or both of record @N (default @1, the one\n"
         "that starts last) of DATE (default today). The record commands\n"
         "change open days only: a closed day is reopened first (reopen).\n"
         "A record of length 0 or a copy of another is refused; an overlap\n"
         "is taken with a warning. Only range makes a record run over midnight.\n",
         {"--data", "--date"},
         {2, 4, "modify needs [@N] start|end HH:MM or [@N] range HH:MM HH:MM"},
         {},
         nullptr,
         RunModifyCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"move",
         "[--data FILE] [--date DATE] [@N] HH:MM",
         "Moves record @N (default @1) to start at HH:MM; its length stays.\n",
         {"--data", "--date"},
         {1, 2, "move needs [@N] HH:MM"},
         {},
         nullptr,
         RunMoveCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"split",
         "[--data FILE] [--date DATE] [@N] HH:MM",
         "Cuts record @N (default @1) in two at HH:MM, both of its category\n"
         "and comment.\n",
         {"--data", "--date"},
         {1, 2, "split needs [@N] HH:MM"},
         {},
         nullptr,
         RunSplitCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"join",
         "[--data FILE] [--date DATE] @N @M",
         "Makes one record of two of one category where one ends as the\n"
         "other starts; their comments are kept, joined by \"; \".\n",
         {"--data", "--date"},
         {2, 2, "join needs two records: @N @M"},
         {},
         nullptr,
         RunJoinCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"delete",
         "[--data FILE] [--date DATE] @N",
         "Deletes record @N of DATE (default today).\n",
         {"--data", "--date"},
         {1, 1, "delete needs one record: @N"},
         {},
         nullptr,
         RunDeleteCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"comment",
         "[--data FILE] [--date DATE] [@N] TEXT",
         "Sets the comment of record @N (default @1); \"\" takes it away.\n",
         {"--data", "--date"},
         {1, 2, "comment needs [@N] TEXT"},
         {},
         nullptr,
         RunCommentCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"category",
         "[--data FILE] [--date DATE] [@N] CATEGORY",
         "Books record @N (default @1) under CATEGORY of the category table.\n",
         {"--data", "--date"},
         {1, 2, "category needs [@N] CATEGORY"},
         {},
         nullptr,
         RunCategoryCommand,
         ValueKind::Category,
         {},
         /*undoable=*/true},
        {"reopen",
         "[--data FILE] DATE --yes",
         "Opens the closed days of DATE again, so that their records can be\n"
         "changed; their totals are calculated anew at the next Calculate!.\n"
         "Without --yes it says what it would reopen, and reopens nothing.\n",
         {"--data", "--yes"},
         {1, 1, "reopen needs one DATE"},
         {},
         nullptr,
         RunReopenCommand,
         ValueKind::None,
         {},
         /*undoable=*/true},
        {"undo",
         "[--data FILE]",
         "Takes back the last change a command of zorvan-cli made to the diary\n"
         "or its running record (add, start, stop, cancel, continue, the record\n"
         "commands, reopen, import, calculate, merge), while both are still\n"
         "exactly what that command left; undoing a stop makes its record run\n"
         "again. Each undo takes back one more, up to 10. The window's own\n"
         "Undo stays in the window.\n",
         {"--data"},
         {},
         {},
         nullptr,
         RunUndoCommand},
        {"goals",
         "[--data FILE] [set CATEGORY at-least|at-most HH:MM\n"
         "                          | set --value at-least PERCENT | unset CATEGORY|--value]",
         "Lists the weekly goals, or sets or removes one: a category's (or a\n"
         "compound's) time at least or at most HH:MM a week, or the diary's\n"
         "value at least PERCENT a week.\n",
         {"--data", "--value"},
         // The goals command reads its words itself: their shape depends on
         // the first.
         {0, kMany},
         {},
         nullptr,
         RunGoalsCommand,
         ValueKind::Category,
         {"set", "unset"}},
        {"categories",
         "[--data FILE] [--names | add NAME WEIGHT [COMMENT]\n"
         "                          | set NAME weight|comment|name VALUE | delete NAME --yes]",
         "Lists the category table: name, weight and comment (--names: the\n"
         "names, one a line); or adds a category, sets its weight (-100 to\n"
         "100), comment or name, or deletes it, as the Categories window\n"
         "does.\n"
         "Records keep the name they hold: a rename or a delete says how many\n"
         "records, compounds and goals still use the old name.\n",
         {"--data", "--names", "--yes"},
         // The categories command reads its words itself: their shape
         // depends on the first.
         {0, kMany},
         {},
         nullptr,
         RunCategoriesCommand,
         ValueKind::Category,
         {"add", "set", "delete"},
         /*undoable=*/true},
        {"completion",
         "bash|zsh|fish",
         "Prints the completion script of a shell, made from the commands\n"
         "and options above; category names come from categories --names\n"
         "as they are typed. The package installs the three scripts.\n",
         {},
         {1, 1, "completion needs bash, zsh or fish"},
         {},
         nullptr,
         RunCompletionCommand,
         ValueKind::Words,
         {"bash", "zsh", "fish"}},
        {"paths",
         "",
         "Prints where the diary and the help file are.\n",
         {},
         {},
         {},
         nullptr,
         RunPathsCommand},
    };
    // Hands out the same object at each call, not a copy. FindCommand depends on this: it returns
    // the address of a row, which would dangle if the vector were a temporary. Being local to the
    // function, the table is built at the first call, so code that runs during the start of the
    // program may use it too.
    return commands;
}

// Looks the name up by going through the rows from the first to the last, which is enough for a
// table this small. The result points into the table, so the caller does not own it and must not
// delete it; it stays valid as long as the table does.
const Command* FindCommand(const std::string& name) {
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone after the return. The comparison is of the text, exact and with letter
    // case, so "add" is found and "Add" or "ad" is not. The first match wins, so a second row of
    // the same name could never be found here.
    for (const Command& c : AllCommands())
        if (name == c.name) return &c;
    // Reached for a name that no row has, the empty one included. No message is printed here, so
    // what an unknown command leads to is the caller's decision, and the caller must test the
    // pointer before it reads the row or calls run.
    return nullptr;
}

} // namespace zorvan
