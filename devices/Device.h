// One LIRC driver opened on its device: durations read from a receiver, codes sent to a
// transmitter. LIRC keeps one current driver per process, so one Device is open at a time: it
// holds LIRC's session (devices/LircSession.h) from open to destruction, and a second open
// meanwhile fails with kBusy. A Device is used from one thread at a time.
#pragma once

#include "signal/IrSignal.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace tavrel {

// What to open. Empty fields take their defaults.
struct DeviceRequest {
    std::string driver;               // kDefaultDriver ("default") when empty
    std::string device;               // /dev/lirc0 for "default", else the driver's own, when empty
    std::vector<std::string> options; // driver options, "key:value" as LIRC's tools take them
    std::string plugins;              // the plugin folder; found as LIRC's tools find it when empty
};

enum class DeviceUse : std::uint8_t { Receive, Send };

// Why something failed, in kinds a caller can tell apart, and the message a user reads.
enum class DeviceFailure : std::uint8_t {
    Busy,           // another learn or send of this program holds LIRC
    BadRequest,     // a name, device or option that cannot be passed on to LIRC
    NoPluginFolder, // LIRC's drivers are not installed, or not where they were looked for
    NoLircLibrary,  // LIRC's library is not installed
    NoSuchDriver,
    DeviceMissing, // no such device, or a file that cannot be written
    NotPermitted,  // the device is there but the user may not use it
    CannotReceive, // the driver (or its device) cannot receive raw durations
    CannotSend,
    DriverFailed,    // the driver refused to start, to read or to send: its own reason
    NothingReceived, // no code before the time was up, or the driver's input ended first
    Cancelled,
};
struct DeviceError {
    DeviceFailure kind = DeviceFailure::DriverFailed;
    std::string subject; // what it is about: "/dev/lirc0", "driver irtoy", "option clocktick:0"
    std::string reason;  // why, in words, with what usually mends it
    // "SUBJECT: REASON"
    std::string text() const { return subject + ": " + reason; }
};

// One value a receiver reported.
struct Reading {
    enum class Kind : std::uint8_t {
        Pulse,     // `value` microseconds of carrier
        Space,     // `value` microseconds without
        Carrier,   // the receiver measured a carrier of `value` hertz
        Timeout,   // the receiver saw no change for `value` microseconds (the kernel's report)
        Overflow,  // the receiver lost values
        End,       // the driver's input ended (the file driver's file)
        Nothing,   // nothing came in the time given
        Cancelled, // the stop token asked to stop
        Failed,    // the driver failed to read: `error` says why
    };
    Kind kind = Kind::Nothing;
    std::uint32_t value = 0;
    std::string error;
};

// What a send did: how many copies went out, and what the user should know beside it (a
// transmitter that cannot set the carrier). `error` set when not all copies were sent.
struct SendReport {
    unsigned sent = 0;
    std::vector<std::string> notes;
    std::optional<DeviceError> error;
};

class Device;

// An open device, or why there is none.
struct DeviceOpening {
    std::unique_ptr<Device> device;
    DeviceError error; // meaningful when `device` is null
};

class Device {
public:
    // Opens as LIRC's mode2 does: the driver looked up by name in the plugin folder, then its
    // device opened, the options handed over and the driver started; then checks it can do
    // `use`. Errors carry the driver's own reason from LIRC's log where it gave one.
    static DeviceOpening open(const DeviceRequest& request, DeviceUse use);
    ~Device(); // stops the driver and lets LIRC's session go
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& driverName() const { return driver_; }
    const std::string& deviceName() const { return device_; }

    // The next value, waiting up to `wait` for it; `stop` is looked at every few milliseconds
    // while waiting, so a cancel takes effect at once.
    Reading read(std::chrono::microseconds wait, const std::stop_token& stop = {});

    // Sends what one press of `signal` sends (its intro, one repeat, its ending, as
    // sentDurations gives them) `copies` times, each followed by its gap, at its carrier
    // (38 kHz where it states none) where the driver can set one.
    SendReport send(const IrSignal& signal, unsigned copies, const std::stop_token& stop = {});
    // The same for the signal a block stands for (signal/IrSignal.h: blockSignal).
    SendReport send(std::span<const std::uint8_t> block, unsigned copies,
                    const std::stop_token& stop = {});

private:
    struct Session;
    Device(std::unique_ptr<Session> session, std::string driver, std::string device);
    std::unique_ptr<Session> session_;
    std::string driver_;
    std::string device_;
};

// Opens the transmitter, sends and closes it; an open that fails is the report's error.
SendReport sendCode(const DeviceRequest& request, const IrSignal& signal, unsigned copies,
                    const std::stop_token& stop = {});
SendReport sendCode(const DeviceRequest& request, std::span<const std::uint8_t> block,
                    unsigned copies, const std::stop_token& stop = {});

// The most copies one send makes.
inline constexpr unsigned kMaxCopies = 50;

} // namespace tavrel
