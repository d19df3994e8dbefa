#include "platform/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/KeyValueStore.h"

namespace outpost {

namespace {

// The command line of process `pid` with spaces between the arguments, or "" when it cannot
// be read (the process is gone or belongs to someone else).
std::string CommandLine(const std::string& pid) {
    std::ifstream f("/proc/" + pid + "/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    while (!raw.empty() && raw.back() == '\0')
        raw.pop_back();
    for (char& c : raw) {
        if (c == '\0') c = ' ';
    }
    return raw;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    if (lseek(fd, 0, SEEK_SET) < 0) return text;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > 4096) break;
    }
    return text;
}

// "pid 1234 (outpost --headless)" from what the holder wrote into the lock file.
std::string Holder(int fd) {
    std::istringstream in(ReadAll(fd));
    std::string pid;
    std::getline(in, pid);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return "another process";
    std::string command = CommandLine(pid);
    if (command.empty()) std::getline(in, command);
    return "pid " + pid + (command.empty() ? "" : " (" + command + ")");
}

}  // namespace

StoreLock::StoreLock(const std::string& storePath) : lockPath_(storePath + ".lock") {
    fd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw StoreError("cannot make the lock file " + lockPath_ + ": " + std::strerror(errno));
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        std::string holder = error == EWOULDBLOCK ? Holder(fd_) : "";
        close(fd_);
        fd_ = -1;
        if (error != EWOULDBLOCK) {
            throw StoreError("cannot lock " + lockPath_ + ": " + std::strerror(error));
        }
        throw StoreError("the save store " + storePath + " is in use by " + holder +
                         "; close that first (nothing was changed)");
    }
    // Name ourselves for whoever is refused next. A failure here only makes that message
    // vaguer, so it is not an error.
    std::string self = std::to_string(getpid()) + "\n" + CommandLine("self") + "\n";
    if (ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0) {
        ssize_t written = write(fd_, self.data(), self.size());
        (void)written;
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) {
        // Emptied first, so a stale name is never read by a process that then gets the lock.
        if (ftruncate(fd_, 0) != 0) {
            // Nothing to do: the lock goes with the descriptor all the same.
        }
        close(fd_);
    }
}

}  // namespace outpost
