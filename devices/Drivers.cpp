#include "devices/Drivers.h"

#include "devices/LircSession.h"
#include "lirc/LircLibrary.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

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

// The ':'-separated folders, empty ones left out.
std::vector<std::string> foldersOf(const std::string& folders)
{
    std::vector<std::string> list;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start)
            list.push_back(folders.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

// LIRC loads every file whose name ends in ".so" in each folder, and its loader blocks for
// good on a FIFO and reads a device without end: anything there but a regular file (links
// followed) is refused before LIRC looks, with its path. Empty where all are plugins.
std::string foreignPlugin(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(".so"))
            continue;
        const std::string path = folder + (folder.ends_with('/') ? "" : "/") + entry->d_name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            continue; // a dangling link: LIRC's loader fails on it at once
        if (!S_ISREG(st.st_mode))
            return path + " is no regular file (" +
                   (S_ISFIFO(st.st_mode)   ? "a FIFO"
                    : S_ISDIR(st.st_mode)  ? "a folder"
                    : S_ISCHR(st.st_mode)  ? "a character device"
                    : S_ISBLK(st.st_mode)  ? "a block device"
                    : S_ISSOCK(st.st_mode) ? "a socket"
                                           : "not a file") +
                   "), and LIRC would wait on it for good loading it as a driver: remove it, "
                   "or name another folder with --plugins";
    }
    return {};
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
    const std::vector<std::string> folders = foldersOf(folder.path);
    if (std::none_of(folders.begin(), folders.end(), isFolder)) {
        folder.error = "no folder of LIRC drivers at " + folder.path + " (from " + folder.source +
                       "): install LIRC's drivers (Debian's package lirc) or name their folder "
                       "with --plugins";
        return folder;
    }
    for (const std::string& each : folders) {
        if (std::string foreign = foreignPlugin(each); !foreign.empty()) {
            folder.error = foreign + " (the folder from " + folder.source + ")";
            return folder;
        }
    }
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
