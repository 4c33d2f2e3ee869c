// LIRC's log, opened once per process into a file of Tavrel's: drivers write their reasons for
// a failure there and return none, so Tavrel reads them back to show with its own message.
// Used only inside devices/, while the LIRC session is held (devices/LircSession.h).
#pragma once

#include <cstdint>
#include <string>

namespace tavrel::devices {

class LircLog {
public:
    // The log of this process, opened on first use.
    static LircLog& instance();

    // Where the log ends now.
    std::uint64_t mark() const;
    // The warnings and errors LIRC wrote after `mark`, the last few joined with "; " (each
    // without its time stamp and level); empty when it wrote none.
    std::string reasonsSince(std::uint64_t mark) const;

private:
    LircLog();
    std::string path_; // LIRC keeps the pointer to this name
    int fd_ = -1;      // the file, read back; its name is gone once LIRC has it open
};

} // namespace tavrel::devices
