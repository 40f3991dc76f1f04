// The running program's named mark ("Ombrina2"): a lock file in the user's runtime folder. A second
// copy of the program still starts; the mark only tells it that another one runs.
#pragma once

#include <QString>

namespace oskerra {

inline constexpr char kInstanceName[] = "Ombrina2";

// $XDG_RUNTIME_DIR when it is set, absolute and a folder; else /tmp/ombrina-UID, made private.
QString RuntimeFolder();

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Opens (creating) the lock file in `folder` and tries to lock it. False when the file could
    // not be opened at all; the program goes on without the mark then.
    bool Acquire(const QString& folder);
    // True when another holder had the lock when Acquire ran.
    bool OtherInstanceRuns() const { return otherInstance_; }
    bool IsHeld() const { return fd_ >= 0 && !otherInstance_; }
    void Release();

private:
    int fd_ = -1;
    bool otherInstance_ = false;
};

}  // namespace oskerra
