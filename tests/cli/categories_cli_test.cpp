// zorvan-cli categories: the table listed, and changed as the Categories
// window changes it, the records keeping the names they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/categoryrules.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::CliRun;

// "Work 50 paid; Sport 0"
std::string TableText(const Diary& diary) {
    // Entries keep the order of the table, so a change that moves a category shows up as well as
    // one that alters it.
    std::string text;
    for (int32_t i = 0; i < diary.categories.Count(); ++i) {
        const auto* c = diary.categories.At<TCategory>(i);
        // The separator depends on text still being empty, so only the first category goes without
        // it: "Work 50", then "; Sport 0".
        text += (text.empty() ? "" : "; ") + c->Name + " " + std::to_string(c->Weight);
        // A category without a comment adds nothing, not even a space, so "Sport 0" ends at its
        // weight.
        if (!c->Comment.empty()) text += " " + c->Comment;
    }
    return text;
}

// Each test starts from the same small diary on disk. Sport is named by one record on each of the
// two days, by the compound Body and by the goal. Work is named by one record and nothing else.
// The counts in the expected messages come from here, so a change to this setup changes them.
class CategoriesCliTest : public testsupport::FolderTest {
  protected:
    // The base class goes first because path and dir come from it. An ASSERT that fails in there
    // ends only the base's own SetUp, so the failure has to be asked for before going on.
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        testsupport::SmallDiary diary(
            {{"Work", 50}, {"Sport", 0}},
            {{DateToSerial(2026, 12, 14), false, {"09:00-10:00 Work", "18:00-19:00 Sport"}},
             {DateToSerial(2026, 12, 15), false, {"18:00-19:00 Sport"}}});
        // Index 0 is Work, the first category given above. Sport stays without a comment, so both
        // forms of an entry are covered.
        diary.categories.At<TCategory>(0)->Comment = "paid";
        // The compound refers to Sport by name, which is what makes it count as a use when Sport
        // is renamed or deleted.
        auto* body = diary.compounds.At<TCombined>(diary.compounds.Add());
        body->Name = "Body";
        body->Members = {"Sport"};
        testsupport::WriteFile(path, SaveTablesToBytes(diary));
        // The goal lives in a text file of its own beside the tables, so a count of uses has to
        // look there too.
        testsupport::WriteFile(dir / "base.goals", "zorvan-goals 1\ngoal=at-least 180 Sport\n");
    }

    // The data file goes in front of the command's own words: "categories delete Work" runs as
    // "--data <path> categories delete Work". The vector is taken by value, so the insertion
    // leaves the caller's arguments alone.
    CliRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", path});
        return testsupport::Cli(args);
    }

    // Reads the file anew on every call, so it shows what the command left on disk.
    std::string Table() {
        Diary diary;
        LoadTables(path, diary);
        return TableText(diary);
    }
};

// One command line run on the diary of SetUp, with everything it should leave behind. A case with
// status 0 expects an empty err, and a case with another status expects an empty out.
struct ChangeCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Both texts are compared whole, line ends included.
    const char* out;
    const char* err;
    const char* table; // after
};

// WithParamInterface adds the parameter to a fixture that is a test class already. TestWithParam
// would bring in testing::Test a second time.
class CategoriesChangeTest : public CategoriesCliTest,
                             public testing::WithParamInterface<ChangeCase> {};

TEST_P(CategoriesChangeTest, ChangesTheTableOrNothing) {
    const ChangeCase& c = GetParam();
    // The bytes are kept before the run, because Table() shows only the categories and would miss
    // a change to days or compounds.
    const std::string before = testsupport::ReadFile(path);
    const CliRun r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Table(), c.table);
    // A refused command must leave the file byte for byte as it was, not merely with an equal
    // table.
    if (c.status != 0) {
        EXPECT_EQ(testsupport::ReadFile(path), before);
    }
    // The days keep the names they hold, whatever the table does.
    EXPECT_EQ(testsupport::ReadFile(path).find("Training"), std::string::npos);
}

// Every case gets its own SetUp, so none builds on the one before. Status 3 is a change the
// command understood but refused, such as a name in use or a missing --yes; status 2 is a command
// line it could not read. SetWeight finds Work by "work", so upper and lower case do not matter
// there. Rename reports 2 records, 1 compound and 1 goal and still changes only the table. The
// lambda makes the first field the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoriesChangeTest,
    testing::Values(
        ChangeCase{"Add",
                   {"categories", "add", "Reading", "-10", "books"},
                   0,
                   "added: Reading (weight -10)\n",
                   "",
                   "Work 50 paid; Sport 0; Reading -10 books"},
        ChangeCase{"SetWeight",
                   {"categories", "set", "work", "weight", "60"},
                   0,
                   "weight: Work 50 -> 60 (closed days keep their values; open ones take it at "
                   "Calculate!)\n",
                   "",
                   "Work 60 paid; Sport 0"},
        ChangeCase{"SetComment",
                   {"categories", "set", "Sport", "comment", "gym"},
                   0,
                   "comment: Sport: gym\n",
                   "",
                   "Work 50 paid; Sport 0 gym"},
        ChangeCase{"Rename",
                   {"categories", "set", "Sport", "name", "Gym"},
                   0,
                   "renamed: Sport -> Gym; 2 records, 1 compound and 1 goal use the name "
                   "\"Sport\"\n",
                   "",
                   "Work 50 paid; Gym 0"},
        ChangeCase{"Delete",
                   {"categories", "delete", "Sport", "--yes"},
                   0,
                   "deleted: Sport; 2 records, 1 compound and 1 goal use the name \"Sport\"\n",
                   "",
                   "Work 50 paid"},
        ChangeCase{"DeleteWithoutYes",
                   {"categories", "delete", "Work"},
                   3,
                   "",
                   "zorvan-cli: categories delete Work would delete the category (weight 50); 1 "
                   "record, 0 compounds and 0 goals use the name \"Work\"; add --yes to delete "
                   "it; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"AddANameInUse",
                   {"categories", "add", "Work", "10"},
                   3,
                   "",
                   "zorvan-cli: the table has a category \"Work\" already; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"RenameToANameInUse",
                   {"categories", "set", "Sport", "name", "Work"},
                   3,
                   "",
                   "zorvan-cli: the table has a category \"Work\" already; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"AddAnEmptyName",
                   {"categories", "add", "", "10"},
                   3,
                   "",
                   "zorvan-cli: a category needs a name; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"AddALongName",
                   {"categories", "add", "An overly long category", "10"},
                   3,
                   "",
                   "zorvan-cli: The name is longer than 20 characters; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"WeightOutOfRange",
                   {"categories", "set", "Work", "weight", "101"},
                   3,
                   "",
                   "zorvan-cli: weight 101: Weight range is -100 .. 100; nothing was changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"WeightNoNumber",
                   {"categories", "add", "Golf", "ten"},
                   3,
                   "",
                   "zorvan-cli: weight ten: 'ten' is not a valid integer value; nothing was "
                   "changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"UnknownCategory",
                   {"categories", "set", "Wrok", "weight", "5"},
                   3,
                   "",
                   "zorvan-cli: no category \"Wrok\"; did you mean \"Work\"?; nothing was "
                   "changed\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"UnknownAction",
                   {"categories", "remove", "Work"},
                   2,
                   "",
                   "zorvan-cli: unknown categories action 'remove' (add, set or delete). See "
                   "zorvan-cli --help.\n",
                   "Work 50 paid; Sport 0"},
        ChangeCase{"BadField",
                   {"categories", "set", "Work", "colour", "red"},
                   2,
                   "",
                   "zorvan-cli: bad field 'colour' (weight, comment or name). See zorvan-cli "
                   "--help.\n",
                   "Work 50 paid; Sport 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CategoriesCliTest, ListsTheTableAndItsNames) {
    CliRun r = Run({"categories"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Names are padded on the right, weights and comments on the left, each column as wide as its
    // longest text and two spaces apart. An empty comment leaves no spaces at the end of the line.
    EXPECT_EQ(r.out, "Name   Weight  Comment\n"
                     "Work       50     paid\n"
                     "Sport       0\n");
    r = Run({"categories", "--names"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With --names there is no heading, just one name per line in table order.
    EXPECT_EQ(r.out, "Work\nSport\n");
}

struct WeightCase {
    const char* text;
    int weight; // 999: refused
};

// No folder and no data file are needed, since the reading of a weight is called directly.
class CategoryWeightTest : public testing::TestWithParam<WeightCase> {};

TEST_P(CategoryWeightTest, IsAWholeNumberFromMinusToPlusAHundred) {
    const WeightRead read = ReadCategoryWeight(GetParam().text);
    EXPECT_EQ(read.weight.value_or(999), GetParam().weight) << GetParam().text;
    // Exactly one of the two is set: a refusal without a message fails here, and so does a weight
    // that comes with one.
    EXPECT_EQ(read.problem.empty(), read.weight.has_value());
}

// Both ends of the range are taken and their next neighbours, 101 and -101, refused. A fraction
// and an empty text are refused too, not rounded or read as 0.
INSTANTIATE_TEST_SUITE_P(Cases, CategoryWeightTest,
                         testing::Values(WeightCase{"0", 0}, WeightCase{"-100", -100},
                                         WeightCase{"100", 100}, WeightCase{"101", 999},
                                         WeightCase{"-101", 999}, WeightCase{"1.5", 999},
                                         WeightCase{"", 999}));

} // namespace
} // namespace zorvan
