#pragma once
// The rules of the category table that the Categories window and zorvan-cli
// share: what a name and a weight may be, and who still holds a name that
// is renamed or deleted. Records keep the name they hold, as they always
// did in the window: a name changed in the table changes no day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/util.h"

namespace zorvan {

// As many characters as the window's fields take.
constexpr int kCategoryNameLength = 20;
constexpr int kCategoryCommentLength = 255;

// Whether the first category of the table with that name is another than
// the one at index own (-1 for a new one), the names compared as the
// windows show them (decoded).
bool CategoryNameInUse(const TArray& table, std::string_view name, int32_t own);

// Why a name cannot be the name of the category at own: "Enter category
// name!", "Duplicate category name!", or empty when it can.
std::string CategoryNameProblem(const TArray& table, std::string_view name, int32_t own);

// A weight as typed: a whole number from -100 to 100. Else the message: the
// one of a text that is no number, or "Weight range is -100 .. 100".
struct WeightRead {
    std::optional<int32_t> weight;
    std::string problem;
};
WeightRead ReadCategoryWeight(std::string_view text);

// Who holds a category's name besides the table: the records of the days,
// the compounds that have it as a member.
struct NameUse {
    int64_t records = 0;
    int64_t compounds = 0;
};
NameUse NameUsers(const TDays& days, const TArray& compounds, std::string_view name);

} // namespace zorvan
