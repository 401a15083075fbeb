#pragma once
// Which category of the table a typed name stands for, and the near names to
// offer when none does: for the commands that take a category by name.
#include <string>

#include "data/util.h"

namespace zorvan {

struct CategoryMatch {
    bool Ok = false;
    std::string Name;    // the category's name in the table, when Ok
    std::string Message; // why not: `no category "Wrok"; did you mean "Work"?`
};

// The category a typed name stands for: the one of exactly that name, else
// the single one that differs from it only in letter case. Otherwise the
// message names the near ones: those of the same letters, those that start
// with the text, and those within two edits of it (at most five).
CategoryMatch MatchCategory(const TArray& categories, const std::string& typed);

} // namespace zorvan
