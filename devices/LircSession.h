// LIRC's process-wide state behind one lock. LIRC keeps one current driver per process, loads
// and unloads driver plugins as it looks them up, reads the plugin folder from a global option
// and writes one log; whoever holds the session may touch them, and one holds it at a time.
// Used only inside devices/.
#pragma once

#include "devices/Drivers.h"
#include "devices/LircLog.h"

#include <chrono>
#include <mutex>
#include <string>

struct driver; // LIRC's

namespace tavrel {
struct LircLibrary;
}

namespace tavrel::devices {

// What a driver can do, as listDrivers says it (before its device is open).
DriverInfo driverInfo(const driver& d);

class LircSession {
public:
    // Loads LIRC's library and waits up to `patience` for the session; held() says whether
    // both came, failure() why not.
    explicit LircSession(std::chrono::milliseconds patience);
    bool held() const { return lirc_ != nullptr && lock_.owns_lock(); }
    const std::string& failure() const { return failure_; }
    bool libraryMissing() const { return lirc_ == nullptr; }
    const LircLibrary& lirc() const { return *lirc_; }

    // Makes `folder` (folders separated by ':') where LIRC looks drivers up by name.
    void usePluginFolder(const std::string& folder);
    LircLog& log() { return LircLog::instance(); }

private:
    std::string failure_; // before lirc_, which is loaded into it
    const LircLibrary* lirc_ = nullptr;
    std::unique_lock<std::timed_mutex> lock_;
};

// What a user is told when the session is not free.
inline constexpr const char* kSessionBusy =
    "another learn or send of this program is using LIRC's driver; try again when it ends";

// How long an open or a listing waits for the session.
inline constexpr std::chrono::milliseconds kSessionPatience{2000};

} // namespace tavrel::devices
