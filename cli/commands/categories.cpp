// categories: the category table listed, and changed as the Categories
// window changes it; records keep the names they hold.
#include <string>
#include <vector>

#include "calculation/tableforms.h"
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/help.h"
#include "data/categorymatch.h"
#include "data/categoryrules.h"
#include "data/encoding.h"
#include "data/textforms.h"
#include "goals/goals.h"

namespace zorvan {

namespace {

// Shared by Refuse, the diary's own errors and the notice of a delete without --yes, so that each
// says in the same words that the table is as it was.
const char* const kNothing = "nothing was changed";

// Only exactly 1 takes the singular; 0 takes the plural, so no goal reads "0 goals".
std::string Plural(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "12 records, 1 compound and no goal use the name \"Sport\"", so that the
// user knows what a rename or a delete leaves under the old name.
std::string UseText(const Diary& tables, const std::string& path, const std::string& name) {
    const NameUse use = NameUsers(tables.days, tables.compounds, name);
    // Goals are not part of the Diary tables, so they are read through the path of the diary at
    // each call.
    const GoalsState goals = ReadGoals(path);
    // Find only tells whether there is a goal for the name, so this count is 0 or 1.
    const int64_t goalCount = goals.Found.Find(name) ? 1 : 0;
    return Plural(use.records, "record", "records") + ", " +
           Plural(use.compounds, "compound", "compounds") + " and " +
           Plural(goalCount, "goal", "goals") + " use the name \"" + DecodeToUtf8(name) + "\"";
}

// Returns the status so that a caller can refuse in one return statement. It undoes nothing, so it
// must be called before diary.Save.
int Refuse(std::ostream& err, const std::string& problem) {
    err << "zorvan-cli: " << problem << "; " << kNothing << "\n";
    return 3;
}

// Why name cannot be the name of the category at own, in the shell's words.
std::string NameProblem(const TArray& table, const std::string& name, int32_t own) {
    // This call alone decides whether the name is refused; the tests below only choose the
    // wording. An own of -1 stands for a category that is not in the table yet.
    const std::string problem = CategoryNameProblem(table, name, own);
    if (problem.empty()) return "";
    if (name.empty()) return "a category needs a name";
    if (CategoryNameInUse(table, name, own))
        return "the table has a category \"" + DecodeToUtf8(name) + "\" already";
    return problem;
}

// Compares exactly, so it needs the name as the table spells it, not as it was typed; -1 when no
// row has it.
int32_t IndexOf(const TArray& table, const std::string& name) {
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.Get(i)->Name == name) return i;
    return -1;
}

int List(const CommandLine& line, const CommandContext& context) {
    DiaryForChange diary(line.data, "read", "", context.settings.waitMs);
    // Opened as calculate opens it for a dry run, since listing saves nothing.
    if (int status = diary.Open(true, context.err)) return status;
    const TArray& table = diary.Tables().categories;
    // Bare names without a heading, because the completion scripts read them one a line.
    if (line.names) {
        for (int32_t i = 0; i < table.Count(); ++i)
            context.out << DecodeToUtf8(table.Get(i)->Name) << "\n";
        return 0;
    }
    TextTable text = {{"Name", "Weight", "Comment"}};
    for (int32_t i = 0; i < table.Count(); ++i) {
        const auto* c = table.At<TCategory>(i);
        text.push_back(
            {DecodeToUtf8(c->Name), std::to_string(c->Weight), DecodeToUtf8(c->Comment)});
    }
    context.out << AlignedText(text);
    return 0;
}

} // namespace

int RunCategoriesCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::vector<std::string>& words = line.operands;
    const std::string verb = words.empty() ? "" : words[0];
    // The shape of the line first: a usage error reads nothing.
    if (verb.empty()) {
        if (line.yes) return UsageError(err, "--yes goes with categories delete");
        return List(line, context);
    }
    if (line.names) return UsageError(err, "--names goes with categories alone");
    if (verb == "add") {
        // The count includes the action word: "add Sport 50" is 3 words, and a comment makes it 4.
        if (words.size() < 3 || words.size() > 4)
            return UsageError(err, "categories add needs NAME WEIGHT [COMMENT]");
    } else if (verb == "set") {
        if (words.size() != 4)
            return UsageError(err, "categories set needs NAME weight|comment|name VALUE");
        if (words[2] != "weight" && words[2] != "comment" && words[2] != "name")
            return UsageError(err, "bad field '" + words[2] + "' (weight, comment or name)");
    } else if (verb == "delete") {
        if (words.size() != 2) return UsageError(err, "categories delete needs NAME");
    } else {
        return UsageError(err, "unknown categories action '" + verb + "' (add, set or delete)",
                          NearestName(verb, {"add", "set", "delete"}));
    }
    // Tested after the action is known to be valid, so a mistyped action is reported before a
    // misplaced --yes.
    if (verb != "delete" && line.yes) return UsageError(err, "--yes goes with categories delete");

    if (int status = PrepareToWrite(line, err)) return status;
    DiaryForChange diary(line.data, "change the categories of", kNothing, context.settings.waitMs);
    if (int status = diary.Open(false, err)) return status;
    Diary& tables = diary.Tables();
    TArray& table = tables.categories;

    if (verb == "add") {
        const std::string& name = words[1];
        if (const std::string problem = NameProblem(table, name, -1); !problem.empty())
            return Refuse(err, problem);
        // Name and weight are both checked before table.Add, so a refusal leaves no half-filled
        // row behind.
        const WeightRead weight = ReadCategoryWeight(words[2]);
        if (!weight.weight) return Refuse(err, "weight " + words[2] + ": " + weight.problem);
        auto* category = table.At<TCategory>(table.Add());
        category->Name = name;
        category->Weight = *weight.weight;
        if (words.size() > 3) category->Comment = words[3];
        if (int status = diary.Save(err)) return status;
        out << "added: " << name << " (weight " << *weight.weight << ")\n";
        return 0;
    }

    const CategoryMatch match = MatchCategory(table, words[1]);
    if (!match.Ok) return Refuse(err, match.Message);
    // Uses the name the match gives back, not words[1], because IndexOf finds only the table's
    // exact spelling.
    const int32_t index = IndexOf(table, match.Name);
    auto* category = table.At<TCategory>(index);
    // A copy, not a reference: the messages need the old name after the row is deleted or renamed.
    const std::string old = category->Name;

    if (verb == "delete") {
        // Deleting cannot be taken back from the shell: the line says so
        // itself, as no prompt asks.
        if (!line.yes) {
            // Shows the weight and the uses of the name, then ends with status 3 before the table
            // is touched.
            err << "zorvan-cli: categories delete " << old << " would delete the category (weight "
                << category->Weight << "); " << UseText(tables, line.data, old)
                << "; add --yes to delete it; " << kNothing << "\n";
            return 3;
        }
        // From here on category must not be used, as its row is gone; the message below works from
        // old.
        table.Delete(index);
        if (int status = diary.Save(err)) return status;
        out << "deleted: " << old << "; " << UseText(tables, line.data, old) << "\n";
        return 0;
    }

    const std::string& field = words[2];
    const std::string& value = words[3];
    if (field == "weight") {
        const WeightRead weight = ReadCategoryWeight(value);
        if (!weight.weight) return Refuse(err, "weight " + value + ": " + weight.problem);
        // Kept before the assignment, so that the message can show both, such as 50 -> 80.
        const int32_t before = category->Weight;
        category->Weight = *weight.weight;
        if (int status = diary.Save(err)) return status;
        out << "weight: " << old << " " << before << " -> " << *weight.weight
            << " (closed days keep their values; open ones take it at Calculate!)\n";
    } else if (field == "comment") {
        category->Comment = value;
        if (int status = diary.Save(err)) return status;
        out << "comment: " << old << ": " << value << "\n";
    } else {
        // Passes the category's own index, where add passes -1, so that the check knows which row
        // is being renamed.
        if (const std::string problem = NameProblem(table, value, index); !problem.empty())
            return Refuse(err, problem);
        category->Name = value;
        if (int status = diary.Save(err)) return status;
        // Counted under the old name after the save, so the numbers are the records, compounds and
        // goals that the rename left behind.
        out << "renamed: " << old << " -> " << value << "; " << UseText(tables, line.data, old)
            << "\n";
    }
    return 0;
}

} // namespace zorvan
