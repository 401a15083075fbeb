#pragma once
// zorvan-cli goals: lists, sets and removes the goals beside the diary.
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

struct GoalsRequest {
    std::string dataPath;
    // Nothing (list), "set CATEGORY at-least|at-most HH:MM",
    // "set at-least PERCENT" with value, "unset CATEGORY", or "unset" with value.
    std::vector<std::string> words;
    bool value = false; // --value: the diary's value aim
    int waitMs = 10000;
};

// Returns the exit status: 0 done, 1 the diary or the goals file cannot be
// read or written, 2 a usage error, 3 refused (nothing written).
int RunGoals(const GoalsRequest& request, std::ostream& out, std::ostream& err);

} // namespace zorvan
