#include "devices/Device.h"

#include "devices/Drivers.h"
#include "devices/LircSession.h"
#include "library/FileError.h"
#include "lirc/LircLibrary.h"
#include "signal/Durations.h"
#include "signal/Sizes.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace tavrel {

namespace {

using std::chrono::microseconds;
using std::chrono::steady_clock;

#ifndef LIRC_MODE2_OVERFLOW
constexpr lirc_t LIRC_MODE2_OVERFLOW = 0x04000000; // the kernel's, newer than LIRC's copy
#endif

// LIRC copies these into fixed buffers: a device name into 128 bytes, an option's key into 32
// and its value into 64, each with its zero byte, and splits options at '|'.
constexpr std::size_t kMaxDriverName = 63;
constexpr std::size_t kMaxDevice = 127;
constexpr std::size_t kMaxOptionKey = 31;
constexpr std::size_t kMaxOptionValue = 63;

// How long one wait inside a read lasts: a cancel is seen within this time.
constexpr microseconds kReadSlice{20000};
// LIRC's readdata does not wait at all for less than this.
constexpr microseconds kShortestWait{1000};

// The file driver writes what it sends to its device, a file, and reads from the file its
// option set-infile names; both are files Tavrel checks itself, since the driver starts
// without them.
constexpr const char* kFileDriver = "file";
constexpr const char* kInputFileOption = "set-infile";
constexpr const char* kNothingToSend = "holds no pulse to send";

DeviceError error(DeviceFailure kind, std::string subject, std::string reason)
{
    return {kind, std::move(subject), std::move(reason)};
}

// ": REASONS", or "; it gave no reason".
std::string driverSays(const std::string& reasons)
{
    return reasons.empty() ? std::string("; it gave no reason") : ": " + reasons;
}

bool isPlainText(const std::string& text, bool blanksToo)
{
    return std::none_of(text.begin(), text.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || (!blanksToo && c == ' ');
    });
}

std::optional<DeviceError> badRequest(const std::string& driver, const DeviceRequest& request)
{
    const bool nameOk = !driver.empty() && driver.size() <= kMaxDriverName &&
                        std::all_of(driver.begin(), driver.end(), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                   (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
                        });
    if (!nameOk)
        return error(DeviceFailure::BadRequest, "driver " + driver,
                     "not a driver's name (letters, digits, '_', '-' and '.', at most 63)");
    if (request.device.size() > kMaxDevice || !isPlainText(request.device, true))
        return error(DeviceFailure::BadRequest, "device",
                     "longer than LIRC takes (127 characters) or holds control characters");
    for (const std::string& option : request.options) {
        const std::size_t colon = option.find(':');
        const bool ok = colon != std::string::npos && colon >= 1 && colon <= kMaxOptionKey &&
                        option.size() - colon - 1 >= 1 &&
                        option.size() - colon - 1 <= kMaxOptionValue &&
                        option.find('|') == std::string::npos && isPlainText(option, false);
        if (!ok)
            return error(DeviceFailure::BadRequest, "option " + option,
                         "not KEY:VALUE (a key of at most 31 characters, a value of at most 63, "
                         "no blanks and no '|')");
    }
    return std::nullopt;
}

std::string modeText(mode_t mode)
{
    std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISREG(mode) ? "-" : "?";
    const char* letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400u >> bit)) != 0 ? letters[bit] : '-';
    return text;
}

std::string groupName(gid_t gid)
{
    std::array<char, 4096> buffer{};
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

bool isLircDevice(const std::string& path)
{
    return path.rfind("/dev/lirc", 0) == 0;
}

// What keeps the user from a device they may not use, and what usually gives access.
std::string permissionAdvice(const std::string& path, const struct stat& st)
{
    const std::string group = groupName(st.st_gid);
    std::string advice =
        "not permitted to use it (group " + group + ", " + modeText(st.st_mode) + ")";
    const bool groupMayUse = st.st_gid != 0 && (st.st_mode & 060) == 060;
    if (groupMayUse)
        advice += ": add yourself to the group " + group + " (sudo usermod -aG " + group +
                  " $USER, then log in again), or";
    else
        advice += ":";
    if (isLircDevice(path))
        advice += " give your users access with a udev rule, such as KERNEL==\"lirc[0-9]*\", "
                  "GROUP=\"lirc\", MODE=\"0660\" in /etc/udev/rules.d/70-lirc.rules";
    else
        advice += " give your users access with a udev rule for the device";
    return advice;
}

// Why the device at `path` cannot be used, with what usually mends it; nothing when it can.
std::optional<DeviceError> deviceAccess(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int why = errno;
        if (why == ENOENT || why == ENOTDIR)
            return error(DeviceFailure::DeviceMissing, path,
                         isLircDevice(path)
                             ? "no such device: no receiver or transmitter is there, or its "
                               "kernel driver is not loaded (ls /dev/lirc* lists those there "
                               "are)"
                             : "no such device: is it plugged in?");
        return error(why == EACCES ? DeviceFailure::NotPermitted : DeviceFailure::DeviceMissing,
                     path, systemReason(why));
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        const int why = errno;
        if (why == EACCES || why == EPERM || why == EROFS)
            return error(DeviceFailure::NotPermitted, path, permissionAdvice(path, st));
        return error(DeviceFailure::DeviceMissing, path, systemReason(why));
    }
    return std::nullopt;
}

// The file driver's output: a file it appends to, made where there is none.
std::optional<DeviceError> outputFileAccess(const std::string& path)
{
    // Not blocking: a FIFO without a reader is refused here rather than hanging the driver.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int why = errno;
        return error(why == EACCES || why == EPERM || why == EROFS ? DeviceFailure::NotPermitted
                                                                   : DeviceFailure::DeviceMissing,
                     path, "cannot be written: " + systemReason(why));
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return error(DeviceFailure::BadRequest, path, "the file driver writes to a regular file");
    return std::nullopt;
}

// The file driver's input: a regular file (a FIFO would hold the driver up for good).
std::optional<DeviceError> inputFileAccess(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return error(DeviceFailure::DeviceMissing, path, systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return error(DeviceFailure::BadRequest, path, "the file driver reads a regular file");
    if (::access(path.c_str(), R_OK) != 0)
        return error(DeviceFailure::NotPermitted, path, systemReason(errno));
    return std::nullopt;
}

// A library given as a driver's device: the file driver would append pulses to it, another
// driver write to it. Refused whatever the driver.
std::optional<DeviceError> libraryAsDevice(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) == kLibraryFileSize)
        return error(DeviceFailure::BadRequest, path,
                     "is a library (262,144 bytes), no device: a driver would write into it");
    return std::nullopt;
}

std::string optionRefusal(int code)
{
    switch (code) {
    case DRV_ERR_NOT_IMPLEMENTED:
        return "the driver takes no options";
    case DRV_ERR_BAD_STATE:
        return "the driver cannot take it now";
    case DRV_ERR_BAD_OPTION:
        return "the driver does not know it, or cannot use its value";
    case DRV_ERR_BAD_VALUE:
        return "its value is out of range";
    default:
        return "the driver refused it (code " + std::to_string(code) + ")";
    }
}

bool canReceive(const driver& d)
{
    return d.rec_mode == LIRC_MODE_MODE2 || (d.features & LIRC_CAN_REC_MODE2) != 0;
}

bool canSend(const driver& d)
{
    return d.send_func != nullptr && (d.features & LIRC_CAN_SEND_PULSE) != 0;
}

} // namespace

struct Device::Session {
    devices::LircSession lirc{devices::kSessionPatience};
    bool started = false;
    bool setsCarrier = false;
};

Device::Device(std::unique_ptr<Session> session, std::string driver, std::string device)
    : session_(std::move(session))
    , driver_(std::move(driver))
    , device_(std::move(device))
{
}

Device::~Device()
{
    // The counterpart of init; LIRC's "hard close" is left alone, as mode2 leaves it: the file
    // driver's closes a file that driver goes on holding.
    const LircLibrary& lirc = session_->lirc.lirc();
    if (session_->started && (*lirc.curr_driver)->deinit_func != nullptr)
        (*lirc.curr_driver)->deinit_func();
    lirc.hw_choose_driver(nullptr);
}

DeviceOpening Device::open(const DeviceRequest& request, DeviceUse use)
{
    auto failed = [](DeviceError why) { return DeviceOpening{nullptr, std::move(why)}; };
    const std::string name = request.driver.empty() ? kDefaultDriver : request.driver;
    if (auto bad = badRequest(name, request))
        return failed(*bad);
    const PluginFolder folder = findPluginFolder(request.plugins);
    if (!folder.error.empty())
        return failed(error(DeviceFailure::NoPluginFolder, "LIRC's drivers", folder.error));

    auto session = std::make_unique<Session>();
    if (!session->lirc.held())
        return failed(error(session->lirc.libraryMissing() ? DeviceFailure::NoLircLibrary
                                                           : DeviceFailure::Busy,
                            "LIRC", session->lirc.failure()));
    const LircLibrary& lirc = session->lirc.lirc();
    devices::LircLog& log = session->lirc.log();
    session->lirc.usePluginFolder(folder.path);
    if (lirc.hw_choose_driver(name.c_str()) != 0) {
        lirc.hw_choose_driver(nullptr);
        return failed(error(DeviceFailure::NoSuchDriver, "driver " + name,
                            "not among LIRC's drivers in " + folder.path +
                                " (tavrel-cli drivers lists those there)"));
    }
    const driver& chosen = **lirc.curr_driver;
    const DriverInfo info = devices::driverInfo(chosen);
    const std::string device = request.device.empty() ? info.device : request.device;
    // From here the device owns the session, and its destructor puts LIRC back.
    std::unique_ptr<Device> opened(new Device(std::move(session), info.name, device));
    const std::string subject = "driver " + info.name;
    if (!info.byDevice && use == DeviceUse::Receive && !info.receives)
        return failed(error(DeviceFailure::CannotReceive, subject,
                            "cannot receive raw durations (it decodes codes itself), so it "
                            "cannot learn"));
    if (!info.byDevice && use == DeviceUse::Send && !info.sends)
        return failed(error(DeviceFailure::CannotSend, subject, "cannot send"));

    if (auto bad = libraryAsDevice(device))
        return failed(*bad);
    if (info.name == kFileDriver) {
        if (auto bad = outputFileAccess(device))
            return failed(*bad);
        for (const std::string& option : request.options)
            if (option.rfind(std::string(kInputFileOption) + ":", 0) == 0)
                if (auto bad = inputFileAccess(option.substr(option.find(':') + 1)))
                    return failed(*bad);
    } else if (!device.empty() && device.front() == '/') { // a device file, FIFO or socket
        if (auto bad = deviceAccess(device))
            return failed(*bad);
    }

    const std::uint64_t mark = log.mark();
    // What open returns means different things to different drivers; init says whether the
    // driver could start.
    if (chosen.open_func != nullptr)
        chosen.open_func(device.c_str());
    for (const std::string& option : request.options)
        if (const int refused = lirc.drv_handle_options(option.c_str()); refused != 0)
            return failed(error(DeviceFailure::BadRequest, "option " + option,
                                optionRefusal(refused) + driverSays(log.reasonsSince(mark))));
    if (chosen.init_func == nullptr || chosen.init_func() == 0)
        return failed(error(DeviceFailure::DriverFailed, subject + " on " + device,
                            "could not start" + driverSays(log.reasonsSince(mark))));
    opened->session_->started = true;

    const driver& running = **lirc.curr_driver; // `default` has asked the kernel what it can do
    if (use == DeviceUse::Receive && !canReceive(running))
        return failed(error(DeviceFailure::CannotReceive, device,
                            info.byDevice ? "cannot receive: it is a transmitter (a receiver "
                                            "is often the other /dev/lircN)"
                                          : "the driver cannot receive raw durations"));
    if (use == DeviceUse::Send && !canSend(running))
        return failed(error(DeviceFailure::CannotSend, device,
                            info.byDevice ? "cannot send: it is a receiver (a transmitter is "
                                            "often the other /dev/lircN)"
                                          : "the driver cannot send"));
    opened->session_->setsCarrier =
        !info.byDevice || (running.features & LIRC_CAN_SET_SEND_CARRIER) != 0;
    if (use == DeviceUse::Receive && info.byDevice &&
        (running.features & LIRC_CAN_MEASURE_CARRIER) != 0 && running.fd >= 0) {
        // The kernel then reports the carrier of what it receives.
        std::uint32_t on = 1;
        (void)::ioctl(running.fd, LIRC_SET_MEASURE_CARRIER_MODE, &on);
    }
    return {std::move(opened), {}};
}

Reading Device::read(microseconds wait, const std::stop_token& stop)
{
    const auto deadline = steady_clock::now() + wait;
    while (true) {
        if (stop.stop_requested())
            return {Reading::Kind::Cancelled, 0, {}};
        const auto left = std::chrono::duration_cast<microseconds>(deadline - steady_clock::now());
        if (left < kShortestWait)
            return {Reading::Kind::Nothing, 0, {}};
        const std::uint64_t mark = session_->lirc.log().mark();
        const driver& running = **session_->lirc.lirc().curr_driver;
        const lirc_t value =
            running.readdata(static_cast<lirc_t>(std::min(left, kReadSlice).count()));
        if (value == 0) {
            if (running.fd < 0) // the driver gave up on its device (unplugged, say)
                return {Reading::Kind::Failed, 0,
                        "the driver stopped reading " + device_ +
                            driverSays(session_->lirc.log().reasonsSince(mark))};
            continue; // nothing yet, or a line the file driver could not read
        }
        if ((value & LIRC_EOF) != 0)
            return {Reading::Kind::End, 0, {}};
        const auto amount = static_cast<std::uint32_t>(value & LIRC_VALUE_MASK);
        switch (static_cast<std::uint32_t>(value) & LIRC_MODE2_MASK) {
        case LIRC_MODE2_PULSE:
            return {Reading::Kind::Pulse, amount, {}};
        case LIRC_MODE2_SPACE:
            return {Reading::Kind::Space, amount, {}};
        case LIRC_MODE2_FREQUENCY:
            return {Reading::Kind::Carrier, amount, {}};
        case LIRC_MODE2_TIMEOUT:
            return {Reading::Kind::Timeout, amount, {}};
        case LIRC_MODE2_OVERFLOW:
            return {Reading::Kind::Overflow, 0, {}};
        default:
            continue; // a kind of value this LIRC does not know
        }
    }
}

namespace {

constexpr std::uint32_t kLongestLircValue = 0xFFFFFF;

} // namespace

SendReport Device::send(std::span<const std::uint8_t> block, unsigned copies,
                        const std::stop_token& stop)
{
    return send(blockSignal(block), copies, stop);
}

SendReport Device::send(const IrSignal& signal, unsigned copies, const std::stop_token& stop)
{
    SendReport report;
    Durations sent = sentDurations(signal);
    if (sent.empty()) {
        report.error = error(DeviceFailure::CannotSend, "the code", kNothingToSend);
        return report;
    }
    const std::uint32_t lastSpace = sent.back();
    sent.pop_back(); // the gap follows each copy
    copies = std::clamp(copies, 1u, kMaxCopies);
    const std::uint32_t gap =
        std::min(lastSpace != 0 ? lastSpace : kDefaultGapMicros, kLongestLircValue);
    const std::uint32_t hz = signal.carrierOr(kUnstatedCarrierHz);
    if (!session_->setsCarrier)
        report.notes.push_back(device_ +
                               " cannot be set to a carrier: it sends at its own, not at " +
                               std::to_string(hz) + " Hz");

    // A raw code of a remote of one code, as LIRC's raw-codes remotes are sent: the signals
    // start and end with a pulse, and the gap follows each copy.
    // LIRC's durations are 24 bits: a longer one (only a hostile file has one) is held there.
    std::vector<lirc_t> signals;
    signals.reserve(sent.size());
    for (const std::uint32_t micros : sent)
        signals.push_back(static_cast<lirc_t>(std::min<std::uint32_t>(micros, kLongestLircValue)));
    std::string codeName = "tavrel";
    std::array<ir_ncode, 2> codes{};
    codes[0].name = codeName.data();
    codes[0].length = static_cast<int>(signals.size());
    codes[0].signals = signals.data();
    ir_remote remote{};
    remote.name = "tavrel"; // LIRC sends nothing for a remote named "lirc"
    remote.codes = codes.data();
    remote.flags = RAW_CODES;
    remote.eps = 30;
    remote.aeps = 100;
    remote.freq = hz;
    remote.gap = gap;

    for (unsigned copy = 0; copy < copies; ++copy) {
        if (copy > 0) { // the gap after the copy before: the transmitter keeps still
            const auto until = steady_clock::now() + microseconds(gap);
            while (steady_clock::now() < until && !stop.stop_requested())
                std::this_thread::sleep_for(
                    std::min<steady_clock::duration>(until - steady_clock::now(), kReadSlice));
        }
        if (stop.stop_requested()) {
            report.error = error(DeviceFailure::Cancelled, "send",
                                 "stopped after " + std::to_string(copy) + " of " +
                                     std::to_string(copies) + " copies");
            return report;
        }
        const std::uint64_t mark = session_->lirc.log().mark();
        if (session_->lirc.lirc().send_ir_ncode(&remote, &codes[0], 0) == 0) {
            report.error =
                error(DeviceFailure::DriverFailed, "driver " + driver_ + " on " + device_,
                      "could not send" + driverSays(session_->lirc.log().reasonsSince(mark)));
            return report;
        }
        ++report.sent;
    }
    return report;
}

SendReport sendCode(const DeviceRequest& request, const IrSignal& signal, unsigned copies,
                    const std::stop_token& stop)
{
    // A code with nothing to send is told before a device is opened (the file driver's
    // output file would be made by the open).
    if (sentDurations(signal).empty()) {
        SendReport report;
        report.error = error(DeviceFailure::CannotSend, "the code", kNothingToSend);
        return report;
    }
    DeviceOpening opening = Device::open(request, DeviceUse::Send);
    if (!opening.device) {
        SendReport report;
        report.error = std::move(opening.error);
        return report;
    }
    return opening.device->send(signal, copies, stop);
}

SendReport sendCode(const DeviceRequest& request, std::span<const std::uint8_t> block,
                    unsigned copies, const std::stop_token& stop)
{
    return sendCode(request, blockSignal(block), copies, stop);
}

} // namespace tavrel
