#include "data/categoryrules.h"

#include <algorithm>

#include "data/encoding.h"
#include "data/textforms.h"

namespace zorvan {

bool CategoryNameInUse(const TArray& table, std::string_view name, int32_t own) {
    // The first category of that name is the one a name stands for; a table
    // that holds it twice (an old file) lets that one keep it.
    const std::string shown = DecodeToUtf8(name);
    for (int32_t i = 0; i < table.Count(); ++i)
        if (DecodeToUtf8(table.Get(i)->Name) == shown) return i != own;
    return false;
}

std::string CategoryNameProblem(const TArray& table, std::string_view name, int32_t own) {
    if (name.empty()) return "Enter category name!";
    // The window's field takes no more characters than this.
    const std::string shown = DecodeToUtf8(name);
    const auto characters = std::count_if(shown.begin(), shown.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    if (characters > kCategoryNameLength)
        return "The name is longer than " + std::to_string(kCategoryNameLength) + " characters";
    if (CategoryNameInUse(table, name, own)) return "Duplicate category name!";
    return "";
}

WeightRead ReadCategoryWeight(std::string_view text) {
    const std::optional<int32_t> weight = TextToInt(text);
    if (!weight) return {std::nullopt, InvalidIntegerMessage(text)};
    if (*weight < -100 || *weight > 100) return {std::nullopt, "Weight range is -100 .. 100"};
    return {weight, ""};
}

NameUse NameUsers(const TDays& days, const TArray& compounds, std::string_view name) {
    NameUse use;
    for (int32_t d = 0; d < days.Count(); ++d) {
        const auto* day = days.At<TTimeArray>(d);
        for (int32_t r = 0; r < day->Count(); ++r)
            if (day->Get(r)->Name == name) ++use.records;
    }
    for (int32_t c = 0; c < compounds.Count(); ++c) {
        const auto& members = compounds.At<TCombined>(c)->Members;
        if (std::find(members.begin(), members.end(), name) != members.end()) ++use.compounds;
    }
    return use;
}

} // namespace zorvan
