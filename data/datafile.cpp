#include "data/datafile.h"

#include "data/openfile.h"
#include "data/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace zorvan {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

void ClearTables(Diary& diary) {
    diary.categories.Clear();
    diary.days.Clear();
    diary.compounds.Clear();
}

// Closes a descriptor when it goes out of scope unless it was released.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int Release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

bool WriteAll(int fd, const char* data, size_t size, int* error) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        SavesSoFar().BytesWritten += static_cast<uint64_t>(n);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int FlushFile(int fd) {
    ++SavesSoFar().Flushes;
    return ::fsync(fd);
}

// The permission bits a file gets that replaces or copies one with these:
// never more open than they were, but its owner can always read and write
// it, since a diary made unreadable by mistake must not be replaced by one
// that is again unreadable, and lost at the next start.
mode_t KeptMode(mode_t old) {
    return (old & 0777) | S_IRUSR | S_IWUSR;
}

// The new file takes the old one's permissions (see KeptMode). Only a
// regular file of this user's passes its permissions on: a link passes on
// none of its target's, nor does a file another user put there. A new file
// gets created less the umask.
mode_t NewFileMode(const std::string& path, mode_t created) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        return KeptMode(st.st_mode);
    mode_t mask = ::umask(0);
    ::umask(mask);
    return created & ~mask & 0777;
}

// Gives a finished temporary file the target's name: over an existing file,
// or, when not replace, only where no file is (EEXIST otherwise).
bool PutInPlace(const std::string& tempPath, const std::string& target, bool replace) {
    if (replace) return ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without an exclusive rename: a new link is exclusive too.
    if (::link(tempPath.c_str(), target.c_str()) != 0) return false;
    ::unlink(tempPath.c_str());
    return true;
}

// A temporary file beside path; its name is returned in tempPath.
int CreateTemporary(const std::string& path, std::string& tempPath, int* error) {
    std::string pattern = path + ".tmp-XXXXXX";
    std::unique_ptr<char[]> name(new char[pattern.size() + 1]);
    std::memcpy(name.get(), pattern.c_str(), pattern.size() + 1);
    int fd = ::mkostemp(name.get(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    tempPath = name.get();
    return fd;
}

// Finishes a temporary file: flush to disk, give it its mode, close, and
// rename it to the target (see PutInPlace). Removes it on any failure.
bool Commit(int fd, const std::string& tempPath, const std::string& target, bool sync, int* error,
            mode_t mode, bool replace = true, std::vector<std::string>* warnings = nullptr,
            const ReplaceSteps* steps = nullptr) {
    bool ok = true;
    if (sync && FlushFile(fd) != 0) {
        *error = errno;
        ok = false;
    }
    // A file system without permissions (vfat) refuses them: the file is
    // written all the same, with the mode the mount gives it.
    if (ok && SaveSystemCalls().Fchmod(fd, mode) != 0 && warnings) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
        warnings->push_back("the permissions " + std::string(octal) + " could not be given to " +
                            target + ": " + ErrnoText(errno));
    }
    if (::close(fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    if (ok && steps && steps->BeforeRename) steps->BeforeRename();
    if (ok && !PutInPlace(tempPath, target, replace)) {
        *error = errno;
        ok = false;
        if (steps && steps->AfterRename) steps->AfterRename(false);
    } else if (ok && steps && steps->AfterRename) {
        steps->AfterRename(true);
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (sync) {
        const std::string why = SyncDirectory(SplitPath(target).Dir);
        if (!why.empty() && warnings) warnings->push_back(why);
    }
    return true;
}

} // namespace

std::string SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return "the folder " + dir + " could not be opened to flush it: " + ErrnoText(errno);
    ++SavesSoFar().Flushes;
    const auto fsyncFolder = SaveSystemCalls().FsyncFolder;
    const int failed = fsyncFolder ? fsyncFolder(fd) : ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (failed != 0)
        return "the folder " + dir + " could not be flushed to disk (" + ErrnoText(error) +
               "); the file is saved, but a power cut may still lose it";
    return std::string();
}

LoadResult LoadTablesFromBytes(const char* data, size_t size, Diary& diary,
                               ProgressSink* progress) {
    ClearTables(diary);
    Reader reader(data, size);
    reader.progress = progress;
    diary.categories.Load(&reader);
    diary.days.Load(&reader);
    diary.compounds.Load(&reader);
    LoadResult result = ReadingResult(reader.Position(), size - reader.Position(),
                                      reader.EndedEarly(), reader.OverBudget());
    result.FileSize = size;
    return result;
}

LoadResult ReadingResult(size_t bytesRead, size_t extra, bool endedEarly, bool overBudget,
                         int error) {
    LoadResult result;
    result.BytesRead = bytesRead;
    if (error != 0) {
        result.Status = LoadStatus::CannotOpen;
        result.Message = ErrnoText(error);
    } else if (overBudget) {
        result.Status = LoadStatus::EndedEarly;
        result.Message = "the file claims far more contents than its " + std::to_string(bytesRead) +
                         " bytes can hold";
    } else if (endedEarly) {
        // Every byte was read when the stream form ended early.
        result.Status = LoadStatus::EndedEarly;
        result.Message = bytesRead == 0 ? "the file is empty"
                                        : "the file ends after " + std::to_string(bytesRead) +
                                              " bytes, before all of its contents";
    } else if (extra != 0) {
        // Saving would drop them silently; whatever they are, the user hears
        // of them and the file as found is kept.
        result.Status = LoadStatus::ExtraBytes;
        result.Message = std::to_string(extra) +
                         " bytes follow the end of its contents, which this program never "
                         "writes";
    } else {
        result.Status = LoadStatus::Complete;
    }
    return result;
}

LoadResult ReadFileBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, bytes, nullptr);
}

LoadResult ReadFileBytes(const std::string& path, std::string& bytes, struct stat* status) {
    bytes.clear();
    LoadResult result;
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY);
    Fd file(opened.Fd);
    if (file.fd < 0) {
        result.Status = opened.Error == ENOENT ? LoadStatus::NoFile : LoadStatus::CannotOpen;
        result.Message = opened.Reason;
        return result;
    }
    if (status) *status = opened.Status;
    // The file is read, not mapped: a mapped file that shrinks under the
    // reader (another tool, a failing disk) kills the process with SIGBUS,
    // where a read simply comes up short and the file counts as damaged.
    const size_t fileSize = static_cast<size_t>(opened.Status.st_size);
    try {
        bytes.resize(fileSize + 1);
    } catch (const std::exception&) {
        result.Status = LoadStatus::CannotOpen;
        result.Message = "it is too large to be read into memory";
        return result;
    }
    size_t size = 0;
    while (size < fileSize + 1) {
        ssize_t n = ::read(file.fd, &bytes[size], fileSize + 1 - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            result.Status = LoadStatus::CannotOpen;
            result.Message = ErrnoText(errno);
            return result;
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    bytes.resize(size);
    result.Status = LoadStatus::Complete;
    result.FileSize = size;
    return result;
}

LoadResult LoadTables(const std::string& path, Diary& diary, ProgressSink* progress) {
    ClearTables(diary);
    std::string bytes;
    const LoadResult read = ReadFileBytes(path, bytes);
    if (read.Status != LoadStatus::Complete) return read;
    return LoadTablesFromBytes(bytes.data(), bytes.size(), diary, progress);
}

std::string StreamForm(const TField& object) {
    std::string bytes;
    Writer writer(&bytes);
    object.Save(&writer);
    return bytes;
}

std::string SaveTablesToBytes(const Diary& diary, ProgressSink* progress) {
    std::string out;
    Writer writer(&out);
    writer.progress = progress;
    diary.categories.Save(&writer);
    diary.days.Save(&writer);
    diary.compounds.Save(&writer);
    return out;
}

namespace {

// Copies source into a new temporary file beside target, which is then put
// in target's place (see Commit). The copy is no more open than the source.
bool CopyFile(const std::string& source, const std::string& target, bool replace, int* err,
              std::string* error) {
    const OpenedFile opened = OpenRegularFile(source, O_RDONLY);
    Fd in(opened.Fd);
    if (in.fd < 0) {
        *err = opened.Error;
        if (error) *error = opened.Reason;
        return false;
    }
    std::string tempPath;
    int out = CreateTemporary(target, tempPath, err);
    if (out < 0) {
        if (error) *error = ErrnoText(*err);
        return false;
    }
    std::unique_ptr<char[]> chunk(new char[1 << 16]);
    for (;;) {
        ssize_t n = ::read(in.fd, chunk.get(), 1 << 16);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !WriteAll(out, chunk.get(), static_cast<size_t>(n), err))) {
            if (n < 0) *err = errno;
            ::close(out);
            ::unlink(tempPath.c_str());
            if (error) *error = ErrnoText(*err);
            return false;
        }
        if (n == 0) break;
    }
    if (!Commit(out, tempPath, target, true, err, KeptMode(opened.Status.st_mode), replace)) {
        if (error) *error = ErrnoText(*err);
        return false;
    }
    return true;
}

} // namespace

bool CopyFileAtomically(const std::string& source, const std::string& target, std::string* error) {
    int err = 0;
    return CopyFile(source, target, true, &err, error);
}

bool CopyFileAsNew(const std::string& source, const std::string& target, std::string* error,
                   bool* taken) {
    int err = 0;
    const bool copied = CopyFile(source, target, false, &err, error);
    *taken = !copied && err == EEXIST;
    return copied;
}

SaveCalls& SaveSystemCalls() {
    static SaveCalls calls;
    return calls;
}

SaveResult WriteFileAtomically(const std::string& path, const std::string& bytes, bool sync,
                               mode_t created) {
    return WriteFileAtomicallyWith(
        path, [&](int fd, int* error) { return WriteAll(fd, bytes.data(), bytes.size(), error); },
        sync, created, ReplaceSteps());
}

SaveResult WriteFileAtomicallyWith(const std::string& path, const FileFiller& fill, bool sync,
                                   mode_t created, const ReplaceSteps& steps) {
    SaveResult result;
    // Only a regular file is replaced: a FIFO, a device or a folder at the
    // diary's place is not the diary.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result.Message =
            "Saving " + path + " failed: it is " + FileKind(st.st_mode) + ", not a regular file";
        return result;
    }
    std::string tempPath;
    int err = 0;
    int fd = CreateTemporary(path, tempPath, &err);
    struct stat written;
    const bool known = fd >= 0 && ::fstat(fd, &written) == 0;
    if (fd >= 0 && !fill(fd, &err)) {
        // If writing the temporary file failed, the real file must not be replaced.
        ::close(fd);
        ::unlink(tempPath.c_str());
        fd = -1;
    } else if (fd >= 0 && !Commit(fd, tempPath, path, sync, &err, NewFileMode(path, created), true,
                                  &result.Warnings, &steps)) {
        fd = -1;
    }
    if (fd < 0) {
        result.Message = "Saving " + path + " failed: " + ErrnoText(err);
        return result;
    }
    result.Ok = true;
    // Putting it in place changed its times; it is still the file written
    // while it has that inode.
    struct stat now;
    if (known && ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
        now.st_dev == written.st_dev && now.st_ino == written.st_ino)
        result.Written = now;
    return result;
}

bool WriteAllBytes(int fd, const char* data, size_t size, int* error) {
    return WriteAll(fd, data, size, error);
}

bool CopyFileRange(int in, uint64_t offset, uint64_t size, int out, int* error) {
    auto from = static_cast<off64_t>(offset);
    while (size > 0) {
        // In the kernel the bytes need not pass through this process; a file
        // system that cannot gets them read and written.
        const ssize_t n = ::copy_file_range(in, &from, out, nullptr, static_cast<size_t>(size), 0);
        if (n > 0) {
            SavesSoFar().BytesWritten += static_cast<uint64_t>(n);
            size -= static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            *error = EIO; // the file ends before what it should hold
            return false;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            *error = errno;
            return false;
        }
        std::unique_ptr<char[]> chunk(new char[1 << 16]);
        while (size > 0) {
            const ssize_t got = ::pread(in, chunk.get(), std::min<uint64_t>(size, 1 << 16), from);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                *error = got == 0 ? EIO : errno;
                return false;
            }
            if (!WriteAll(out, chunk.get(), static_cast<size_t>(got), error)) return false;
            from += got;
            size -= static_cast<uint64_t>(got);
        }
    }
    return true;
}

namespace {

// Why the file at source gets no second name: it is not a plain file.
std::string NotLinkable(const std::string& source) {
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return ErrnoText(errno);
    if (!S_ISREG(st.st_mode)) return "it is " + FileKind(st.st_mode) + ", not a regular file";
    return {};
}

} // namespace

std::string LinkBeside(const std::string& source, const std::string& target, std::string* error) {
    *error = NotLinkable(source);
    if (!error->empty()) return {};
    // The temporary names a killed save leaves are those of a copy, and are
    // removed alike.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + ".tmp-XXXXXX";
        char* letters = &name[name.size() - 6];
        static const char kAlphabet[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        uint64_t seed = (static_cast<uint64_t>(::getpid()) << 32) ^
                        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&name)) ^
                        static_cast<uint64_t>(std::time(nullptr)) ^
                        (static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15ull);
        for (int i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            letters[i] = kAlphabet[(seed >> 33) % 62];
        }
        if (SaveSystemCalls().Link(source.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) break;
    }
    *error = ErrnoText(errno);
    return {};
}

bool LinkAsNew(const std::string& source, const std::string& target, std::string* error,
               bool* taken) {
    *taken = false;
    *error = NotLinkable(source);
    if (!error->empty()) return false;
    if (SaveSystemCalls().Link(source.c_str(), target.c_str()) == 0) return true;
    *taken = errno == EEXIST;
    *error = ErrnoText(errno);
    return false;
}

bool HasOneName(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

SaveTally& SavesSoFar() {
    static SaveTally tally;
    return tally;
}

} // namespace zorvan
