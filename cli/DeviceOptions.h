// The options that choose a receiver or transmitter, shared by learn and send: the LIRC
// driver, its device, options for the driver and the folder of LIRC's drivers.
#pragma once

#include "cli/Command.h"
#include "devices/Device.h"

namespace tavrel::cli {

inline constexpr Option kDriverOption{
    .longName = "--driver",
    .shortName = "",
    .valueName = "NAME",
    .help = "the LIRC driver (\"default\", the kernel's /dev/lircN, when not given)"};
inline constexpr Option kDeviceOption{
    .longName = "--device",
    .shortName = "",
    .valueName = "DEV",
    .help = "the driver's device (/dev/lirc0 for \"default\", else the driver's own)"};
inline constexpr Option kDriverOptionsOption{
    .longName = "--driver-option",
    .shortName = "",
    .valueName = "KEY:VALUE",
    .help = "an option for the driver, as LIRC's tools take it; several separated by '|'"};
inline constexpr Option kPluginsOption{
    .longName = "--plugins",
    .shortName = "",
    .valueName = "DIR",
    .help = "the folder of LIRC's drivers (found as LIRC's tools find it when not given)"};

// The request the options make.
DeviceRequest deviceRequest(const Invocation& run);

// Reports a device's failure: "tavrel-cli: learn: SUBJECT: REASON"; returns kExitFailed.
int deviceFailed(const Invocation& run, const DeviceError& error);

} // namespace tavrel::cli
