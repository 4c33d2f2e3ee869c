#include "cli/Commands.h"
#include "cli/DeviceOptions.h"
#include "cli/Shown.h"
#include "devices/Drivers.h"

#include <algorithm>
#include <cstdio>

namespace tavrel::cli {

namespace {

std::string padded(std::string text, std::size_t width)
{
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

int runDrivers(const Invocation& run)
{
    if (!run.arguments().empty())
        return run.wrongArguments("no argument");
    const DriverList list = listDrivers(run.option(kPluginsOption.longName).value_or(""));
    if (!list.error.empty())
        return run.fail("LIRC's drivers", list.error);
    std::string text =
        "LIRC drivers in " + list.folder.path + " (from " + list.folder.source + "):\n";
    // Three columns: the name, what it can do, the device it opens when given none.
    auto abilities = [](const DriverInfo& info) {
        std::string can = info.receives && info.sends ? "receive, send"
                          : info.receives             ? "receive"
                                                      : "send";
        return info.byDevice ? can + " (as its device allows)" : can;
    };
    std::size_t nameWidth = 0;
    std::size_t canWidth = 0;
    for (const DriverInfo& info : list.drivers) {
        nameWidth = std::max(nameWidth, info.name.size());
        canWidth = std::max(canWidth, abilities(info).size());
    }
    for (const DriverInfo& info : list.drivers) {
        std::string line =
            padded(info.name, nameWidth + 2) + padded(abilities(info), canWidth + 2) + info.device;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    std::fputs(shownLines(text).c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {"[--plugins DIR]"};

constexpr Option kOptions[] = {kPluginsOption};

} // namespace

constinit const Command driversCommand{
    .name = "drivers",
    .forms = kForms,
    .summary = "the LIRC drivers that learn and send can use",
    .description =
        "Lists LIRC's drivers that can receive raw durations (learn) or send (send), with what\n"
        "each can do and the device it opens when given none. \"default\" is the kernel's\n"
        "/dev/lircN: what it can do depends on that device. The drivers are looked for where\n"
        "LIRC's own tools look: the plugindir of LIRC's options file, else LIRC_PLUGIN_PATH,\n"
        "else the folder LIRC was built with; --plugins names another.",
    .options = kOptions,
    .run = runDrivers,
};

} // namespace tavrel::cli
