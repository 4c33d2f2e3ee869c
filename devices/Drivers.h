// LIRC's driver plugins: the folder they are found in, and the drivers Tavrel can use with
// what each can do (receive raw durations from a receiver, send to a transmitter).
#pragma once

#include <string>
#include <vector>

namespace tavrel {

// The folder LIRC's driver plugins are looked for in (folders separated by ':'), found as
// LIRC's own tools find it: the option lircd:plugindir of LIRC's options file
// (LIRC_OPTIONS_PATH, else /etc/lirc/lirc_options.conf), else the environment's
// LIRC_PLUGIN_PATH, else the folder LIRC was built with. `override`, when not empty, is taken
// instead. `error` says why there is none: no such folder, with what installs it; or a name
// ending in ".so" there that is no regular file (a FIFO would block LIRC's loader for good),
// found before LIRC opens anything.
struct PluginFolder {
    std::string path;
    std::string source; // where it came from: "--plugins", "lirc_options.conf" ...
    std::string error;
};
PluginFolder findPluginFolder(const std::string& override = {});

// A driver and what it can do.
struct DriverInfo {
    std::string name;
    bool receives = false; // raw durations, as a learn needs
    bool sends = false;
    // What it can do is known once its device is open: `default`, whose device is the
    // kernel's (/dev/lircN), says then; receives and sends are true for it.
    bool byDevice = false;
    std::string device; // what it opens when given no device
};

// Every driver in the folder that can receive raw durations or send, by name; `error` says
// why none could be listed (no folder, or a learn or send of this program holds LIRC).
struct DriverList {
    std::vector<DriverInfo> drivers;
    PluginFolder folder;
    std::string error;
};
DriverList listDrivers(const std::string& pluginOverride = {});

// The driver a learn or send uses when none is named, and the device it opens then.
inline constexpr const char* kDefaultDriver = "default";
inline constexpr const char* kDefaultDevice = "/dev/lirc0";

} // namespace tavrel
