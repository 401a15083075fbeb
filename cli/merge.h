#pragma once
// zorvan-cli merge: another copy of the diary (from another machine, a
// backup) brought into the diary, keeping what either holds.
#include <ostream>
#include <string>

namespace zorvan {

struct MergeRequest {
    std::string dataPath; // the diary
    std::string other;    // the diary merged into it
    bool dryRun = false;  // list what would come in, write nothing
};

// Merges the diary at request.other into the diary by the two-way merge
// (data/merge.h) and lists the days that came in and the conflicts. Returns
// the exit status: 0 done, 1 either diary cannot be read or the diary cannot
// be written, kExitDamagedDiary when the other diary is damaged. Nothing is
// written unless it returns 0.
int RunMerge(const MergeRequest& request, std::ostream& out, std::ostream& err);

} // namespace zorvan
