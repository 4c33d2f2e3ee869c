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

namespace tavrel::devices {

// What a driver can do, as listDrivers says it (before its device is open).
DriverInfo driverInfo(const driver& d);

class LircSession {
public:
    // Waits up to `patience` for the session; held() says whether it came.
    explicit LircSession(std::chrono::milliseconds patience);
    bool held() const { return lock_.owns_lock(); }

    // Makes `folder` (folders separated by ':') where LIRC looks drivers up by name.
    void usePluginFolder(const std::string& folder);
    LircLog& log() { return LircLog::instance(); }

private:
    std::unique_lock<std::timed_mutex> lock_;
};

// What a user is told when the session is not free.
inline constexpr const char* kSessionBusy =
    "another learn or send of this program is using LIRC's driver; try again when it ends";

// How long an open or a listing waits for the session.
inline constexpr std::chrono::milliseconds kSessionPatience{2000};

} // namespace tavrel::devices
