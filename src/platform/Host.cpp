/*
 * Answers the game's questions about the device from the Linux system and hands web pages to a
 * child process. Dates are turned into a count of seconds since 1970 and back, so SecondsBetween
 * and AddSeconds work on plain numbers and leave the calendar to two conversions. The version,
 * clock and reachability overrides are looked at before the system is asked. The list of started
 * openers is process-wide and has no lock, so OpenUrl must be called from one thread at a time.
 */
#include "platform/Host.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace outpost {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years start in March here, which puts the leap day last. 1970-01-01 becomes year 1969, day
    // 306 of it, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                   // [0, 399]
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    return era * 146097 + doe - 719468;
}

// The date of a day count since 1970-01-01 (Howard Hinnant's civil_from_days).
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Division truncates toward zero, so negative counts are shifted first to round down to the
    // era they lie in.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;                                       // [0, 146096]
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so they get the year back here.
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Leaves the fraction out; callers add it themselves.
int64_t CivilSeconds(const LocalDateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + int64_t{t.hour} * 3600 +
           int64_t{t.minute} * 60 + t.second;
}

// A destination of all zeros is the IPv4 default route. If the table cannot be opened, no line is
// read and the answer is false.
bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination;
        if (fields >> iface >> destination && destination == "00000000") return true;
    }
    return false;
}

bool HasInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
             !(a->ifa_flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

// The scheme must be in lower case and have something after it. Bytes are read as unsigned so that
// non-ASCII ones are not mistaken for control characters.
bool IsWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    size_t schemeLength = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
    if (schemeLength == 0 || url.size() == schemeLength) return false;
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// The openers started so far. They are never waited for; finished ones are reaped at the next
// call so that they do not linger as zombies.
std::vector<pid_t>& Openers() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapOpeners() {
    auto& pids = Openers();
    // With WNOHANG, 0 means the child still runs. Its pid (now reaped) or -1 (nothing to wait for)
    // both drop the entry.
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool SpawnOpener(const std::string& url) {
    ReapOpeners();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // A result of 0 says only that the process was started, not that a page was shown.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    Openers().push_back(pid);
    return true;
}

}  // namespace

double SecondsBetween(const LocalDateTime& from, const LocalDateTime& to) {
    return static_cast<double>(CivilSeconds(to) - CivilSeconds(from)) +
           (to.fraction - from.fraction);
}

LocalDateTime AddSeconds(const LocalDateTime& t, double seconds) {
    const double total = static_cast<double>(CivilSeconds(t)) + t.fraction + seconds;
    // Rounding down, not toward zero, keeps the fraction within 0 to 1: a total of -0.25 gives
    // second -1 and fraction 0.75.
    const double whole = std::floor(total);
    const int64_t s = static_cast<int64_t>(whole);
    int64_t days = s / 86400;
    int64_t rest = s % 86400;
    // Before 1970 the remainder is negative and borrows a day: -1 gives day -1 and 86399, which is
    // 1969-12-31 23:59:59.
    if (rest < 0) rest += 86400, --days;
    LocalDateTime out;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    out.fraction = total - whole;
    return out;
}

std::string SystemHost::AppVersion() const {
    return versionOverride.empty() ? std::string(OUTPOST_VERSION) : versionOverride;
}

LocalDateTime SystemHost::Now() const {
    if (clockOverride) return clockOverride();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<double>(now.tv_nsec) * 1e-9};
}

bool SystemHost::IsNetworkReachable() const {
    if (reachableOverride >= 0) return reachableOverride != 0;
    // Only local facts, read without any network traffic, so the call never blocks.
    return HasDefaultRoute() || HasInterfaceUp();
}

bool SystemHost::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) return false;
    // Recorded before the launch, so the address stays listed even if the opener fails to start.
    openedUrls.push_back(url);
    if (!launchBrowser) return true;
    return SpawnOpener(url);
}

std::string ExecutableDirectory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return "";
    return exe.parent_path().string();
}

}  // namespace outpost
