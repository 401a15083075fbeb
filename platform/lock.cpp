#include "platform/lock.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

DiaryLock::DiaryLock() = default;

DiaryLock::~DiaryLock() {
    Unlock();
}

QString DiaryLock::LockPath(const QString& dataPath) {
    const QFileInfo info(dataPath);
    const QString base =
        info.completeBaseName().isEmpty() ? QStringLiteral("base") : info.completeBaseName();
    return QDir(info.absolutePath()).filePath(base + QStringLiteral(".lock"));
}

bool DiaryLock::TryLock(const QString& dataPath) {
    if (IsLocked()) return true;
    failure_ = Failure::None;
    lock_ = std::make_unique<QLockFile>(LockPath(dataPath));
    // The program holds its lock for hours. A live holder keeps its lock file
    // locked by the system as well, so its age alone never frees it; a holder
    // that died is recognised by its process id, which no longer runs.
    if (lock_->tryLock(0)) return true;
    failure_ =
        lock_->error() == QLockFile::LockFailedError ? Failure::AlreadyOpen : Failure::CannotLock;
    lock_.reset();
    return false;
}

void DiaryLock::Unlock() {
    if (lock_) lock_->unlock();
    lock_.reset();
}

bool DiaryLock::IsLocked() const {
    return lock_ && lock_->isLocked();
}

QString DiaryLock::Message(const QString& dataPath) const {
    switch (failure_) {
    case Failure::None:
        return QString();
    case Failure::AlreadyOpen:
        return AlreadyOpenMessage(dataPath);
    case Failure::CannotLock:
        return QStringLiteral("The diary %1 cannot be opened: the lock file %2 cannot be "
                              "created.")
            .arg(QDir::toNativeSeparators(QFileInfo(dataPath).absoluteFilePath()),
                 QDir::toNativeSeparators(LockPath(dataPath)));
    }
    return QString();
}

QString AlreadyOpenMessage(const QString& dataPath) {
    return QStringLiteral("The diary %1 is already open in another Zorvan calculator window.")
        .arg(QDir::toNativeSeparators(QFileInfo(dataPath).absoluteFilePath()));
}

} // namespace platform
