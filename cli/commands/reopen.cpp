// reopen: the closed days of a date made open again, so that their records
// may be put right; their totals are calculated anew at the next
// Calculate!. It asks nothing: without --yes it says what it would reopen.
#include "cli/arguments.h"
#include "cli/recordedit.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int RunReopenCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    const std::time_t now = context.settings.now();
    const std::optional<double> date = DateArgument(line.operands[0], "DATE", now, err);
    if (!date) return 2;
    std::string what;
    const int status = ChangeDiary(
        line, context, "reopen a day of", "nothing was reopened",
        [&](Diary& tables, DiaryEditor& editor) {
            const std::vector<int32_t> closed = ClosedDaysOf(tables.days, *date);
            if (closed.empty()) {
                err << "zorvan-cli: no day of " << IsoDate(*date)
                    << " is closed; nothing was reopened\n";
                return 3;
            }
            size_t records = 0;
            for (int32_t d : closed)
                records += tables.days.At<TTimeArray>(d)->Items.size();
            what = IsoDate(*date) + " (" + Count(closed.size(), "closed day", "closed days") +
                   ", " + Count(records, "record", "records") + ")";
            if (!line.yes) {
                err << "zorvan-cli: would reopen " << what
                    << "; its totals go until the next Calculate!; run it with --yes to reopen "
                       "it; nothing was reopened\n";
                return 3;
            }
            ReopenDate(tables, editor, *date);
            return 0;
        });
    if (status) return status;
    context.out << "reopened: " << what << "\n";
    return 0;
}

} // namespace zorvan
