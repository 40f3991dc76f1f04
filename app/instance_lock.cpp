#include "instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oskerra {

QString RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    const QString folder = QString("/tmp/ombrina-%1").arg(static_cast<unsigned>(geteuid()));
    // Private, so that another account cannot hold or replace our mark.
    const QByteArray name = QFile::encodeName(folder);
    mkdir(name.constData(), 0700);  // already there is fine; failing shows when the lock opens
    return folder;
}

bool InstanceLock::Acquire(const QString& folder) {
    Release();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString(kInstanceName) + ".lock"));
    fd_ = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return false;
    otherInstance_ = flock(fd_, LOCK_EX | LOCK_NB) != 0;
    return true;
}

void InstanceLock::Release() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock; the file stays for the next start
    fd_ = -1;
    otherInstance_ = false;
}

}  // namespace oskerra
