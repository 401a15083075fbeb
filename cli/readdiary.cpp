/*
 * Turns what the reading of a diary found into messages on err and an exit status, so that a
 * command can still print what it has and end with a status that tells of the damage.
 */
#include "cli/readdiary.h"

#include "cli/cli.h"
#include "data/textforms.h"

namespace zorvan {

int ReadStatus(const std::string& path, const LoadResult& r, std::ostream& err) {
    switch (r.Status) {
    case LoadStatus::Complete:
        return 0;
    case LoadStatus::EndedEarly:
    case LoadStatus::ExtraBytes:
        err << "zorvan-cli: warning: " << path << ": " << r.Message
            << "; showing what could be read\n";
        return kExitDamagedDiary;
    case LoadStatus::NoFile:
    case LoadStatus::CannotOpen:
        break;
    }
    err << "zorvan-cli: cannot read " << path << ": " << r.Message << "\n";
    return 1;
}

int OrDamaged(int status, int read) {
    // A command that ended with 2 over a damaged diary returns 2; one that ended with 0 returns
    // the reading's status.
    return status != 0 ? status : read;
}

int WarnUndated(const std::vector<UndatedDay>& named, uint64_t count, const std::string& fate,
                std::ostream& err) {
    for (const UndatedDay& day : named)
        err << "zorvan-cli: warning: day " << day.Number << " has no calendar date ("
            << SerialNumberText(day.Date) << "); " << fate << "\n";
    // The list may name fewer days than count: with 3 named of 10, this adds "7 more days".
    if (count > named.size())
        err << "zorvan-cli: warning: " << count - named.size()
            << " more days have no calendar date; " << fate << "\n";
    return count > 0 ? kExitDamagedDiary : 0;
}

} // namespace zorvan
