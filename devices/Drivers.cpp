#include "devices/Drivers.h"

#include "devices/LircSession.h"
#include "lirc/LircLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace tavrel {

namespace {

constexpr off_t kMaxOptionsFileBytes = 1 << 20;

// The lircd:plugindir option of LIRC's options file; empty when it names none. The file is
// read only when it is a regular file of sensible size (never a FIFO that would block).
std::string optionsFilePluginDir(std::string& file)
{
    const char* named = std::getenv(LIRC_OPTIONS_VAR);
    file = named != nullptr && *named != '\0' ? named : LIRC_OPTIONS_PATH;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxOptionsFileBytes)
        return {};
    const LircLibrary* lirc = lircLibrary();
    if (lirc == nullptr)
        return {}; // the session that follows says LIRC is missing
    dictionary* options = lirc->ciniparser_load(file.c_str());
    if (options == nullptr)
        return {};
    const char* dir = lirc->ciniparser_getstring(options, "lircd:plugindir", nullptr);
    std::string found = dir != nullptr ? dir : "";
    lirc->ciniparser_freedict(options);
    return found;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when one of the ':'-separated folders exists.
bool anyFolder(const std::string& folders)
{
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start && isFolder(folders.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// Called for each driver of each plugin while that plugin is loaded: the fields are copied
// before LIRC unloads it.
driver* collect(driver* d, void* list)
{
    if (d != nullptr && d->name != nullptr)
        static_cast<std::vector<DriverInfo>*>(list)->push_back(devices::driverInfo(*d));
    return nullptr; // go on
}

} // namespace

namespace devices {

DriverInfo driverInfo(const driver& d)
{
    DriverInfo info;
    info.name = d.name != nullptr ? d.name : "";
    // `default` learns what it can do from the kernel's device when it starts.
    info.byDevice =
        d.features == 0 && d.rec_mode == 0 && d.send_mode == 0 && d.send_func != nullptr;
    info.receives =
        info.byDevice || d.rec_mode == LIRC_MODE_MODE2 || (d.features & LIRC_CAN_REC_MODE2) != 0;
    info.sends =
        info.byDevice || (d.send_func != nullptr && (d.features & LIRC_CAN_SEND_PULSE) != 0);
    info.device = info.name == kDefaultDriver ? kDefaultDevice
                  : d.device != nullptr       ? d.device
                                              : "";
    return info;
}

} // namespace devices

PluginFolder findPluginFolder(const std::string& override)
{
    PluginFolder folder;
    std::string optionsFile;
    if (!override.empty()) {
        folder = {override, "--plugins", {}};
    } else if (std::string dir = optionsFilePluginDir(optionsFile); !dir.empty()) {
        folder = {dir, optionsFile, {}};
    } else if (const char* env = std::getenv(PLUGINDIR_VAR); env != nullptr && *env != '\0') {
        folder = {env, PLUGINDIR_VAR, {}};
    } else {
        folder = {PLUGINDIR, "LIRC's built-in folder", {}};
    }
    if (!anyFolder(folder.path))
        folder.error = "no folder of LIRC drivers at " + folder.path + " (from " + folder.source +
                       "): install LIRC's drivers (Debian's package lirc) or name their folder "
                       "with --plugins";
    return folder;
}

DriverList listDrivers(const std::string& pluginOverride)
{
    DriverList list;
    list.folder = findPluginFolder(pluginOverride);
    if (!list.folder.error.empty()) {
        list.error = list.folder.error;
        return list;
    }
    devices::LircSession session(devices::kSessionPatience);
    if (!session.held()) {
        list.error = session.failure();
        return list;
    }
    (void)session.log(); // plugins that fail to load say so there, not on the terminal
    std::vector<DriverInfo> all;
    session.lirc().for_each_driver(collect, &all, list.folder.path.c_str());
    for (DriverInfo& info : all)
        if ((info.receives || info.sends) &&
            std::none_of(list.drivers.begin(), list.drivers.end(),
                         [&](const DriverInfo& seen) { return seen.name == info.name; }))
            list.drivers.push_back(std::move(info));
    std::sort(list.drivers.begin(), list.drivers.end(),
              [](const DriverInfo& a, const DriverInfo& b) { return a.name < b.name; });
    if (list.drivers.empty())
        list.error = "no LIRC driver in " + list.folder.path + " can receive or send raw codes";
    return list;
}

} // namespace tavrel
