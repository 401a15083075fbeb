// The layers of the source tree and the directions in which they may include
// one another. The table below is the one statement of those directions; the
// test reads every source file's includes and fails on one against it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/param_name.h"

namespace {

namespace fs = std::filesystem;

enum class Layer {
    Data,
    Calculation,
    Import,
    Track,
    Edit,
    Undo,
    Goals,
    Diary,
    Paint,
    Platform,
    Windows,
    Cli,
    Free
};

const char* Name(Layer layer) {
    switch (layer) {
    case Layer::Data:
        return "data";
    case Layer::Calculation:
        return "calculation";
    case Layer::Import:
        return "import";
    case Layer::Track:
        return "track";
    case Layer::Edit:
        return "edit";
    case Layer::Undo:
        return "undo";
    case Layer::Goals:
        return "goals";
    case Layer::Diary:
        return "open diary";
    case Layer::Paint:
        return "paint";
    case Layer::Platform:
        return "platform";
    case Layer::Windows:
        return "windows";
    case Layer::Cli:
        return "cli";
    case Layer::Free:
        return "tests and tools";
    }
    return "?";
}

// The folders that hold sources, each with its layer. Every source folder is
// one layer (the windows' folders share one); tests, benchmarks and fuzz
// targets may include anything. A folder missing here fails the test below,
// so that a new folder gets its row before its first file.
const std::map<std::string, Layer> kFolders = {
    {"data", Layer::Data},
    {"calculation", Layer::Calculation},
    {"import", Layer::Import},
    {"track", Layer::Track},
    {"edit", Layer::Edit},
    {"undo", Layer::Undo},
    {"goals", Layer::Goals},
    {"diary", Layer::Diary},
    {"painting", Layer::Paint},
    {"platform", Layer::Platform},
    {"mainwindow", Layer::Windows},
    {"reports", Layer::Windows},
    {"dialogs", Layer::Windows},
    {"categories", Layer::Windows},
    {"cli", Layer::Cli},
    {"tests", Layer::Free},
    {"bench", Layer::Free},
    {"fuzz", Layer::Free},
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Which layer a file belongs to: its first folder's below the source root.
Layer LayerOf(const std::string& path) {
    const auto found = kFolders.find(FolderOf(path));
    return found == kFolders.end() ? Layer::Free : found->second;
}

struct Rule {
    Layer from;
    std::vector<Layer> may_include; // besides itself
    bool may_use_qt;
};

// The directions. data/ is the bottom and includes nothing outside itself.
const std::vector<Rule> kRules = {
    {Layer::Data, {}, false},
    {Layer::Calculation, {Layer::Data}, false},
    // Other tools' exports: applying them may close days.
    {Layer::Import, {Layer::Data, Layer::Calculation}, false},
    // The running record: cut at midnights by the clock below it, today so
    // far by the day calculation; used by the command line and the windows.
    // It knows nothing of other tools' files.
    {Layer::Track, {Layer::Data, Layer::Calculation}, false},
    // Putting captured records right: @N, modify, split, join, reopen and
    // what Continue starts again; used by the command line and the windows.
    {Layer::Edit, {Layer::Data, Layer::Calculation, Layer::Track}, false},
    // The shell's steps: the diary and its running record as they were
    // before a command, taken back by zorvan-cli undo. The window's undo is
    // its own.
    {Layer::Undo, {Layer::Data, Layer::Track}, false},
    // Goals: where the weeks stand, from the report table and today so far;
    // used by the command line and the windows.
    {Layer::Goals, {Layer::Data, Layer::Calculation, Layer::Track}, false},
    // The open diary: the tables, their store and saving, reload and merge,
    // the running record. No Qt, so that the command line may open a diary
    // as the window does.
    {Layer::Diary, {Layer::Data, Layer::Calculation, Layer::Track, Layer::Goals}, false},
    {Layer::Paint, {Layer::Data, Layer::Calculation}, true},
    {Layer::Platform, {Layer::Data}, true},
    {Layer::Windows,
     {Layer::Data, Layer::Calculation, Layer::Track, Layer::Edit, Layer::Goals, Layer::Diary,
      Layer::Paint, Layer::Platform},
     true},
    {Layer::Cli,
     {Layer::Data, Layer::Calculation, Layer::Import, Layer::Track, Layer::Edit, Layer::Undo,
      Layer::Goals, Layer::Diary, Layer::Paint},
     true},
};

struct SourceFile {
    std::string path; // below the source root, with '/'
    std::string text;
};

// Resolves an include as the compiler would with the source root on the
// include path: "folder/file.h" from the root, a bare name beside the file.
std::string Resolve(const std::string& from, const std::string& name) {
    fs::path target = name.find('/') == std::string::npos || name.rfind("..", 0) == 0
                          ? fs::path(from).parent_path() / name
                          : fs::path(name);
    return target.lexically_normal().generic_string();
}

// Reads `#include <name>` or `#include "name"`; false for any other line.
bool ParseInclude(const std::string& line, char& bracket, std::string& name) {
    std::istringstream in(line);
    std::string hash;
    in >> std::ws;
    if (in.get() != '#') return false;
    in >> hash;
    if (hash != "include") return false;
    in >> std::ws;
    bracket = static_cast<char>(in.get());
    if (bracket != '<' && bracket != '"') return false;
    return static_cast<bool>(std::getline(in, name, bracket == '<' ? '>' : '"'));
}

std::vector<std::string> Violations(const std::vector<SourceFile>& files) {
    std::vector<std::string> found;
    for (const auto& file : files) {
        const Layer from = LayerOf(file.path);
        const auto rule = std::find_if(kRules.begin(), kRules.end(),
                                       [&](const Rule& r) { return r.from == from; });
        if (rule == kRules.end()) continue;
        std::istringstream lines(file.text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            char bracket = 0;
            std::string name;
            if (!ParseInclude(line, bracket, name)) continue;
            const std::string where = file.path + ":" + std::to_string(number) + ": ";
            if (bracket == '<') {
                if (!rule->may_use_qt && name.size() > 1 && name[0] == 'Q' &&
                    (std::isupper(static_cast<unsigned char>(name[1])) || name.rfind("Qt", 0) == 0))
                    found.push_back(where + "the " + Name(from) + " layer may not use Qt (" + name +
                                    ")");
                continue;
            }
            const Layer to = LayerOf(Resolve(file.path, name));
            if (to == from || to == Layer::Free) continue;
            if (std::find(rule->may_include.begin(), rule->may_include.end(), to) ==
                rule->may_include.end())
                found.push_back(where + Name(from) + " may not include " + Name(to) + " (" + name +
                                ")");
        }
    }
    return found;
}

std::vector<SourceFile> ReadTree(const fs::path& root) {
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const auto name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0 ||
                                   name == "debian" || name == "obj-x86_64-linux-gnu")) {
            it.disable_recursion_pending();
            continue;
        }
        const auto ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({fs::relative(it->path(), root).generic_string(), text.str()});
    }
    return files;
}

TEST(Layers, EverySourceFileIncludesOnlyWhatItsLayerMay) {
    const auto files = ReadTree(ZORVAN_SOURCE_DIR);
    ASSERT_GT(files.size(), 50u) << "the source tree was not found at " << ZORVAN_SOURCE_DIR;
    const auto found = Violations(files);
    std::string all;
    for (const auto& v : found)
        all += v + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

TEST(Layers, EverySourceFolderHasItsLayer) {
    std::set<std::string> unknown;
    for (const auto& file : ReadTree(ZORVAN_SOURCE_DIR)) {
        const std::string folder = FolderOf(file.path);
        if (!folder.empty() && kFolders.count(folder) == 0) unknown.insert(folder);
    }
    std::string all;
    for (const auto& folder : unknown)
        all += folder + "/ ";
    EXPECT_TRUE(unknown.empty()) << "source folders without a layer: " << all;
}

struct Planted {
    const char* path;
    const char* text;
    bool against_the_layers;
};

void PrintTo(const Planted& p, std::ostream* os) {
    std::string text = p.text;
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    *os << p.path << " " << text;
}

class PlantedInclude : public testing::TestWithParam<Planted> {};

TEST_P(PlantedInclude, IsFoundOrPassed) {
    const auto& p = GetParam();
    EXPECT_EQ(!Violations({{p.path, p.text}}).empty(), p.against_the_layers)
        << p.path << ": " << p.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedInclude,
    testing::Values(Planted{"data/store.cpp", "#include \"calculation/calculate.h\"\n", true},
                    Planted{"data/store.cpp", "#include \"import/apply.h\"\n", true},
                    Planted{"data/store.cpp", "  #  include <QString>\n", true},
                    Planted{"data/store.cpp", "#include \"../platform/keys.h\"\n", true},
                    Planted{"data/store.cpp", "#include \"lock.h\"\n#include <string>\n", false},
                    Planted{"calculation/report.cpp", "#include \"platform/listview.h\"\n", true},
                    Planted{"calculation/report.cpp", "#include <QtCore/QString>\n", true},
                    Planted{"calculation/report.cpp", "#include \"data/util.h\"\n", false},
                    Planted{"import/apply.cpp", "#include \"calculation/calculate.h\"\n", false},
                    Planted{"import/apply.cpp", "#include \"mainwindow/main.h\"\n", true},
                    Planted{"platform/listview.cpp", "#include \"reports/report.h\"\n", true},
                    Planted{"painting/chart.cpp", "#include \"platform/keys.h\"\n", true},
                    Planted{"mainwindow/main.cpp",
                            "#include \"categories/category.h\"\n#include <QWidget>\n", false},
                    Planted{"cli/cli.cpp", "#include \"mainwindow/main.h\"\n", true},
                    Planted{"cli/cli.cpp", "#include \"import/apply.h\"\n", false},
                    // The merge and the conflict copies are core: no Qt, nothing above
                    // them; the window's watching of the diary sits above both.
                    Planted{"data/merge.cpp", "#include <QFileSystemWatcher>\n", true},
                    Planted{"data/conflictcopies.cpp", "#include \"mainwindow/outside.h\"\n", true},
                    Planted{"mainwindow/outside.cpp",
                            "#include \"data/merge.h\"\n#include <QTimer>\n", false},
                    Planted{"cli/commands/merge.cpp", "#include \"data/merge.h\"\n", false},
                    // The running record sits above the import and below the windows
                    // and the command line.
                    Planted{"track/track.cpp", "#include \"data/clock.h\"\n", false},
                    Planted{"track/track.cpp", "#include \"import/batch.h\"\n", true},
                    Planted{"import/timewarrior.cpp", "#include \"data/clock.h\"\n", false},
                    Planted{"track/track.cpp", "#include \"dialogs/editday.h\"\n", true},
                    Planted{"track/running.cpp", "#include <QFile>\n", true},
                    Planted{"import/apply.cpp", "#include \"track/track.h\"\n", true},
                    Planted{"cli/commands/stop.cpp", "#include \"track/track.h\"\n", false},
                    Planted{"mainwindow/main.cpp", "#include \"track/running.h\"\n", false},
                    // Goals sit above the report table and the running record, below
                    // the windows and the command line.
                    Planted{"goals/progress.cpp", "#include \"calculation/report.h\"\n", false},
                    Planted{"goals/goals.cpp", "#include <QFile>\n", true},
                    Planted{"goals/progress.cpp", "#include \"reports/report.h\"\n", true},
                    Planted{"track/track.cpp", "#include \"goals/goals.h\"\n", true},
                    Planted{"edit/records.cpp", "#include \"track/track.h\"\n", false},
                    Planted{"edit/records.cpp", "#include \"cli/options.h\"\n", true},
                    Planted{"track/track.cpp", "#include \"edit/records.h\"\n", true},
                    Planted{"cli/commands/goals.cpp", "#include \"goals/goals.h\"\n", false},
                    Planted{"reports/goalsdialog.cpp", "#include \"goals/progress.h\"\n", false},
                    Planted{"tests/data/x_test.cpp", "#include \"mainwindow/main.h\"\n", false},
                    // The open diary is below the windows and beside no Qt: the window
                    // drives its save with a timer of its own.
                    Planted{"diary/opendiary.cpp", "#include <QTimer>\n", true},
                    Planted{"diary/opendiary.cpp", "#include \"mainwindow/main.h\"\n", true},
                    Planted{"diary/opendiary.cpp", "#include \"goals/goals.h\"\n", false},
                    Planted{"data/store.cpp", "#include \"diary/opendiary.h\"\n", true},
                    Planted{"mainwindow/main.cpp", "#include \"diary/opendiary.h\"\n", false},
                    Planted{"cli/cli.cpp", "#include \"diary/opendiary.h\"\n", false}),
    [](const auto& info) {
        return testsupport::Words(info.param.path) + "_" + testsupport::Words(info.param.text);
    });

} // namespace
