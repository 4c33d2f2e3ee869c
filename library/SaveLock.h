// Keeps two writers of Tavrel's from reading, changing and saving libraries of one folder at
// the same moment, so that neither saves over what the other just saved.
#pragma once

#include <chrono>
#include <string>

namespace tavrel {

// An advisory lock (flock) on the folder a save of `path` writes into (links followed), held
// from construction to destruction. Locking the folder rather than the file works for a
// library that does not exist yet, and a save's rename leaves it in place. Another holder is
// waited for up to `patience`. Where the file system has no locks, the lock is taken as held.
class SaveLock {
public:
    SaveLock(const std::string& path, std::chrono::milliseconds patience);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Empty while the lock is held; else why it is not.
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};

} // namespace tavrel
