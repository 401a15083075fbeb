// continue: the category and comment of a record started again: the one
// that ended last among today's and yesterday's, record @N, or a
// category's latest record. A record that runs is stopped first, as start
// stops it.
#include "cli/recordedit.h"
#include "cli/runningrecord.h"

#include <algorithm>
#include <limits>

namespace zorvan {

int RunContinueCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    std::vector<std::string> words = line.operands;
    int32_t number = 0;
    if (int status = TakeRecordNumber(words, number, err)) return status;
    std::optional<double> date;
    if (line.date) {
        date = DateOfLine(line, context.settings.now(), err);
        if (!date) return 2;
    }
    std::optional<int32_t> record;
    if (number > 0) record = number;
    std::optional<std::string> category;
    if (!words.empty()) category = words[0];
    // The choice is made from the diary as it was before the running record
    // was stopped: that one is not continued by its own stop.
    return StartRunning(
        line, context, "continued",
        [&](const Diary& tables, double today) {
            const ContinueChoice choice = ChooseContinue(tables, today, record, date, category);
            if (!choice.Ok) return StartWhat{"", "", choice.Message};
            return StartWhat{choice.category, choice.comment, ""};
        },
        // Today's and yesterday's records, or those of --date; a category's
        // latest record may be anywhere in the diary.
        [&](double today) {
            if (category) return -std::numeric_limits<double>::infinity();
            return date ? std::min(*date, today - 1) : today - 1;
        });
}

} // namespace zorvan
