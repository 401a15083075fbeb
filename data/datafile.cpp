#include "data/datafile.h"

#include "data/openfile.h"
#include "data/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
            mode_t mode, bool replace = true, std::vector<std::string>* warnings = nullptr) {
    bool ok = true;
    if (sync && ::fsync(fd) != 0) {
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
    if (ok && !PutInPlace(tempPath, target, replace)) {
        *error = errno;
        ok = false;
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
    bytes.clear();
    LoadResult result;
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY);
    Fd file(opened.Fd);
    if (file.fd < 0) {
        result.Status = opened.Error == ENOENT ? LoadStatus::NoFile : LoadStatus::CannotOpen;
        result.Message = opened.Reason;
        return result;
    }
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
    if (fd >= 0 && !WriteAll(fd, bytes.data(), bytes.size(), &err)) {
        // If writing the temporary file failed, the real file must not be replaced.
        ::close(fd);
        ::unlink(tempPath.c_str());
        fd = -1;
    } else if (fd >= 0 && !Commit(fd, tempPath, path, sync, &err, NewFileMode(path, created), true,
                                  &result.Warnings)) {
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

} // namespace zorvan
