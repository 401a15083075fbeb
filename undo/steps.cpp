/*
 * Keeps the state before a command as a numbered step and puts the latest one back. An
 * UndoRecorder made before the command holds the old diary open and the old running text; Keep,
 * called after it, compares both with the files and stores a step if they differ. A step is a
 * folder with a text of key=value lines named "step" and, where an older diary had to be kept,
 * that diary beside it. UndoLatest works under the write lock of a RunningTransaction and acts
 * only while the files still match what the step noted.
 */
#include "undo/steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "data/backups.h"
#include "data/besidefile.h"
#include "data/datafile.h"
#include "data/hash.h"
#include "data/openfile.h"
#include "data/paths.h"
#include "data/textforms.h"
#include "track/running.h"
#include "track/transaction.h"

namespace zorvan {

namespace {

namespace fs = std::filesystem;

// More than any running record takes.
constexpr size_t kRunningBytes = 64 * 1024;

// Which file the diary is, as far as undo goes: its change time is left out,
// since keeping the file as a step (a second name) changes it.
std::string StampText(const std::optional<struct stat>& st) {
    // A real value and not an empty one, so a step whose command left no diary can be told from a
    // step that lacks the key.
    if (!st) return "none";
    char text[128];
    // A rename or a second name keeps inode, size and modification time, so the stamp survives
    // both; a copy gets a new inode and another stamp.
    std::snprintf(text, sizeof text, "%llu %llu %llu %lld %ld",
                  static_cast<unsigned long long>(st->st_dev),
                  static_cast<unsigned long long>(st->st_ino),
                  static_cast<unsigned long long>(st->st_size),
                  static_cast<long long>(st->st_mtim.tv_sec), st->st_mtim.tv_nsec);
    return text;
}

std::optional<struct stat> DiaryStatus(const std::string& path) {
    struct stat st;
    // lstat does not follow links: a symbolic link or a folder at this path counts as no diary, so
    // callers pass a resolved path.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st;
}

// The running record's file: its text, "none" when there is none, or
// nothing when it cannot be read.
std::optional<std::string> RunningFileText(const std::string& dataPath) {
    const BesideText file = ReadBesideFile(RunningPath(dataPath), kRunningBytes, "not a running record");
    if (file.Status == BesideText::Status::Unreadable) return std::nullopt;
    // The prefix keeps a file whose text is "none" apart from no file, and the escaped text fits
    // on one line of a step.
    return file.Status == BesideText::Status::None ? std::string("none")
                                                    : "present " + EscapeLineValue(file.Text);
}

// The numbered steps in folder, oldest first.
std::vector<std::string> Steps(const std::string& folder) {
    std::vector<std::string> steps;
    std::error_code ec;
    // With ec nothing is thrown here for a folder that does not exist yet; the list is just empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Ten digits with leading zeros make the order of text the order of numbers: 0000000009
        // sorts before 0000000010. Folders named .new- and .old- are passed over.
        if (name.size() == 10 && AllDigits(name, 0, 10)) steps.push_back(name);
    }
    std::sort(steps.begin(), steps.end());
    return steps;
}

void RemoveStep(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::map<std::string, std::string> ReadStep(const std::string& path) {
    std::map<std::string, std::string> fields;
    const BesideText file = ReadBesideFile(path, kRunningBytes * 4, "not a step of undo");
    // An unreadable step gives no fields, which UndoLatest then reports as damaged.
    if (file.Status != BesideText::Status::Read) return fields;
    std::istringstream lines(file.Text);
    std::string line;
    while (ReadBesideLine(lines, line)) {
        // Split at the first equals sign, so a value may hold more of them but a key may not.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// Values must be free of line breaks, so callers escape free text first. The file is not flushed,
// and its mode lets just the owner read it.
bool WriteStep(const std::string& path, const std::map<std::string, std::string>& fields) {
    std::string text;
    for (const auto& [key, value] : fields)
        text += key + "=" + value + "\n";
    return WriteFileAtomically(path, text, false, 0600).Ok;
}

// The running file as the step's text says it was ("none" or "present TEXT").
bool PutRunning(const std::string& dataPath, const std::string& state, std::string* error) {
    const std::string path = RunningPath(dataPath);
    if (state == "none") {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            *error = "the running record cannot be removed: " + std::string(std::strerror(errno));
            return false;
        }
        return true;
    }
    // "present " is 8 characters long; state has to be "none" or begin with it, as RunningFileText
    // writes it.
    const std::optional<std::string> text = UnescapeLineValue(state.substr(8));
    if (!text) {
        *error = "the step is damaged";
        return false;
    }
    const SaveResult saved = WriteFileAtomically(path, *text, true, BesideFileMode(dataPath));
    if (!saved.Ok) *error = saved.Message;
    return saved.Ok;
}

} // namespace

// The hash of the resolved path gives each diary a folder of its own. The result ends with a
// slash, or is empty when there is no state directory.
std::string UndoFolder(const std::string& dataPath) {
    const std::string state = UserStateDirectory();
    if (state.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "undo-%016llx/",
                  static_cast<unsigned long long>(HashBytes(ResolvePath(dataPath))));
    return state + name;
}

UndoRecorder::UndoRecorder(const std::string& dataPath, const std::string& what)
    : dataPath_(ResolvePath(dataPath)), what_(what) {
    // Must happen before the command writes: the open descriptor keeps the old bytes within reach
    // after another file has taken over the name.
    const OpenedFile opened = OpenRegularFile(dataPath_, O_RDONLY);
    if (opened.Fd >= 0) {
        diaryFd_ = opened.Fd;
        diaryBefore_ = opened.Status;
    }
    runningBefore_ = RunningFileText(dataPath_);
}

UndoRecorder::~UndoRecorder() {
    if (diaryFd_ >= 0) ::close(diaryFd_);
}

bool UndoRecorder::Keep(std::string* error) {
    const std::optional<struct stat> after = DiaryStatus(dataPath_);
    // The stamps are compared only when both sides are present: if just one is, the first test has
    // already settled it, and if neither is, after is empty.
    const bool diaryChanged = after.has_value() != diaryBefore_.has_value() ||
                              (after && !(FileStamp::Of(*after) == FileStamp::Of(*diaryBefore_)));
    const std::optional<std::string> runningAfter = RunningFileText(dataPath_);
    if (!runningBefore_ || !runningAfter) {
        *error = "the running record could not be read";
        return false;
    }
    const bool runningChanged = *runningAfter != *runningBefore_;
    // No step for a command that changed nothing, or the next undo would seem to do nothing.
    if (!diaryChanged && !runningChanged) return true;

    std::string folder = UndoFolder(dataPath_);
    if (folder.empty()) {
        *error = "there is no state folder (no home)";
        return false;
    }
    // Takes off the slash UndoFolder ends with; the paths below add their own.
    folder.pop_back();
    std::string why = MakeFolders(folder);
    if (why.empty()) why = UnsafeBackupFolder(folder);
    if (!why.empty()) {
        *error = "the folder " + folder + " is not used: " + why;
        return false;
    }
    // The step is built under a name Steps ignores and gets its number by one rename at the end,
    // so a half-made step is not taken for a real one. mkdtemp writes the name it chose into
    // pattern.
    std::string pattern = folder + "/.new-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        *error = "a step cannot be made in " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string made = pattern;
    std::map<std::string, std::string> step;
    step["what"] = EscapeLineValue(what_);
    step["after"] = StampText(after);
    step["running-after"] = *runningAfter;
    // "same" tells UndoLatest to leave the running file alone; otherwise the old text itself is
    // kept here.
    step["running"] = runningChanged ? *runningBefore_ : "same";
    // "none" means that there was no diary before, so undoing removes the one the command made.
    step["diary"] = !diaryChanged ? "same" : diaryBefore_ ? "kept" : "none";
    if (diaryChanged && diaryBefore_) {
        step["before"] = StampText(diaryBefore_);
        // The file the command replaced, under a second name; copied from the
        // descriptor held open where the state folder is on another disk.
        const std::string kept = made + "/diary";
        const std::string self = "/proc/self/fd/" + std::to_string(diaryFd_);
        // The path under /proc leads to the open file itself, not to the one that now bears its
        // name. Any failure leads to the copy, not just another disk: Linux also refuses a new
        // name to an ordinary file whose last name is gone.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const int out = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            int err = 0;
            const bool copied =
                out >= 0 && CopyFileRange(diaryFd_, 0, static_cast<uint64_t>(diaryBefore_->st_size),
                                          out, &err);
            if (out >= 0) ::close(out);
            if (!copied) {
                *error = "the diary as it was cannot be kept: " +
                         std::string(std::strerror(out < 0 ? errno : err));
                RemoveStep(made);
                return false;
            }
        }
    }
    const std::vector<std::string> steps = Steps(folder);
    // Counts on from the highest number and not from how many there are, since old steps are
    // removed: after 0000000041 comes 42, even if few are left.
    const long next = steps.empty() ? 1 : std::atol(steps.back().c_str()) + 1;
    char number[24];
    std::snprintf(number, sizeof number, "%010ld", next);
    // The text is written before the rename, so a numbered folder has its step file from the
    // start.
    if (!WriteStep(made + "/step", step) ||
        ::rename(made.c_str(), (folder + "/" + number).c_str()) != 0) {
        *error = "the step cannot be written in " + folder;
        RemoveStep(made);
        return false;
    }
    // The oldest steps go. Removing one frees the diary it holds, which
    // takes milliseconds for a long diary: a command that wrote no diary
    // (a start, a cancel) only sets them aside, and the next one that wrote
    // the diary, and so took that long anyway, removes them.
    for (size_t i = 0; i + kUndoSteps < steps.size() + 1; ++i) {
        // steps was read before the new one was added, hence the + 1 in the bound. With a limit of
        // 3 and 3 old steps, 0 + 3 < 4 lets one go and 1 + 3 < 4 ends the loop. Adding on the left
        // avoids an unsigned difference below zero.
        const std::string old = folder + "/" + steps[i];
        // If a step cannot be set aside, it is removed at once.
        if (diaryChanged || ::rename(old.c_str(), (folder + "/.old-" + steps[i]).c_str()) != 0)
            RemoveStep(old);
    }
    if (diaryChanged) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Set aside before, or left by a command killed while it kept
            // its step (a minute old: a younger one may be another
            // command's on its way).
            struct stat st;
            // The order counts: st is filled by lstat before its time is read, and a failed lstat
            // leaves the folder alone.
            const bool stale = name.rfind(".new-", 0) == 0 &&
                               ::lstat(it->path().c_str(), &st) == 0 &&
                               st.st_mtime < std::time(nullptr) - kStaleTemporarySeconds;
            if (name.rfind(".old-", 0) == 0 || stale) RemoveStep(it->path().string());
        }
    }
    return true;
}

UndoOutcome UndoLatest(const std::string& dataPath, int waitMs) {
    UndoOutcome outcome;
    const std::string data = ResolvePath(dataPath);
    // Lives until the function returns, so the lock covers both the comparison and the writing.
    // Begin also settles a change that was cut short, before the running file is compared.
    RunningTransaction change(data);
    if (!change.Begin(waitMs)) {
        outcome.Status = 1;
        outcome.Message = "cannot undo in " + data + ": " + change.Error();
        return outcome;
    }
    std::string folder = UndoFolder(data);
    const std::vector<std::string> steps =
        folder.empty() ? std::vector<std::string>() : Steps(folder);
    if (steps.empty()) {
        outcome.Status = 3;
        outcome.Message = "there is nothing to undo in " + data;
        return outcome;
    }
    const std::string stepPath = folder + steps.back();
    // Not const, because operator[] adds an empty text for a missing key; the checks below rely on
    // missing and empty looking alike.
    std::map<std::string, std::string> step = ReadStep(stepPath + "/step");
    const std::optional<std::string> what = UnescapeLineValue(step["what"]);
    if (!what || step["after"].empty() || step["running-after"].empty()) {
        outcome.Status = 1;
        outcome.Message = "the latest step in " + stepPath + " is damaged; nothing was undone";
        return outcome;
    }
    // Taken back only over exactly what its command left.
    const std::optional<std::string> running = RunningFileText(data);
    // Anything written over these files since would be lost by putting the old ones back, so a
    // difference in either one stops the undo.
    if (StampText(DiaryStatus(data)) != step["after"] || !running ||
        *running != step["running-after"]) {
        outcome.Status = 3;
        outcome.Message = "the diary or its running record changed since \"" + *what +
                          "\"; nothing was undone";
        return outcome;
    }
    std::string error;
    if (step["diary"] == "kept") {
        // The day's first copy first, as before any write of the day.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Has to come before the rename, which replaces the present diary. struct tm counts years
        // from 1900 and months from 0.
        KeepDailyBackup(data, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 30,
                        HasOneName(data));
        // The kept file itself goes back where it was; from another disk, its
        // bytes do.
        const std::string kept = stepPath + "/diary";
        // On one disk this replaces the diary in a single step and keeps the old file's inode and
        // time. If the copy fails as well, the step is still there to be tried again.
        if (::rename(kept.c_str(), data.c_str()) != 0) {
            std::string bytes;
            const LoadResult read = ReadFileBytes(kept, bytes);
            const SaveResult saved = read.Status == LoadStatus::Complete
                                         ? WriteFileAtomically(data, bytes)
                                         : SaveResult{false, read.Message, {}, {}};
            if (!saved.Ok) {
                outcome.Status = 1;
                outcome.Message = "the diary cannot be put back: " + saved.Message +
                                  "; nothing was undone";
                return outcome;
            }
        } else {
            // Flushes the directory, without which a power cut could lose the rename.
            SyncDirectory(SplitPath(data).Dir);
        }
    } else if (step["diary"] == "none") {
        if (::unlink(data.c_str()) != 0 && errno != ENOENT) {
            outcome.Status = 1;
            outcome.Message = "the diary cannot be removed: " + std::string(std::strerror(errno));
            return outcome;
        }
    }
    if (step["running"] != "same" && !PutRunning(data, step["running"], &error)) {
        outcome.Status = 1;
        outcome.Message = "the diary was put back, but " + error;
        return outcome;
    }
    // Reached once both files are back; the failures above return earlier and leave the step in
    // place.
    RemoveStep(stepPath);
    // The step before left the files as this one found them: it now stands
    // over the files as they are again.
    if (steps.size() > 1 && !step["before"].empty()) {
        const std::string below = folder + steps[steps.size() - 2] + "/step";
        std::map<std::string, std::string> previous = ReadStep(below);
        // Say the step below has after A, and this one before A and after B. If the diary came
        // back as a copy with stamp C, the step below must expect C, or the next undo would
        // refuse. Where A does not match, the two steps do not follow on each other and nothing is
        // changed.
        if (previous["after"] == step["before"]) {
            previous["after"] = StampText(DiaryStatus(data));
            WriteStep(below, previous);
        }
    }
    outcome.Message = "undone: " + *what;
    return outcome;
}

} // namespace zorvan
