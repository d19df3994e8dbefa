#pragma once

// Keeps a save store to one process at a time. Two programs writing one store would undo each
// other (a wiped store brought back by the game's save on quit), so the game, the headless
// runner and the save commands that write take this lock first and refuse when another
// process holds it.
//
// The lock is an advisory lock (flock) on a file beside the store, `<store>.lock`, which also
// names the holder (its pid and command line) for the message of whoever is refused. The
// system drops the lock when the holder exits, however it exits, so a crash never leaves the
// store locked. The file itself stays; only the lock matters.

#include <string>

namespace outpost {

class StoreLock {
public:
    // Takes the lock of the store at `storePath`. Throws StoreError when another process (or
    // another StoreLock in this one) holds it, naming that holder, or when the lock file cannot
    // be made. Costs one open and one flock; call it once, before the store is opened.
    explicit StoreLock(const std::string& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    const std::string& LockPath() const { return lockPath_; }

private:
    std::string lockPath_;
    int fd_ = -1;
};

}  // namespace outpost
