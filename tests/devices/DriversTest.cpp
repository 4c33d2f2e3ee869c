// Finding LIRC's drivers and opening one: what each can do, and every reason an open fails.
#include "LircDrivers.h"
#include "TempDir.h"
#include "devices/Device.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace tavrel {
namespace {

class Drivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = test::missingLircDrivers(); !missing.empty())
            FAIL() << missing; // make test installs LIRC's plugins (tools/install-deps.sh)
    }

    static DeviceError openFails(const DeviceRequest& request, DeviceUse use)
    {
        DeviceOpening opening = Device::open(request, use);
        EXPECT_FALSE(opening.device) << "opened " << request.driver;
        return opening.error;
    }
};

const DriverInfo* find(const DriverList& list, const std::string& name)
{
    for (const DriverInfo& info : list.drivers)
        if (info.name == name)
            return &info;
    return nullptr;
}

TEST_F(Drivers, theListSaysWhatEachDriverCanDo)
{
    const DriverList list = listDrivers();
    ASSERT_TRUE(list.error.empty()) << list.error;
    const DriverInfo* udp = find(list, "udp");
    const DriverInfo* file = find(list, "file");
    const DriverInfo* kernel = find(list, "default");
    ASSERT_TRUE(udp && file && kernel);
    EXPECT_TRUE(udp->receives);
    EXPECT_FALSE(udp->sends);
    EXPECT_EQ(udp->device, "8765");
    EXPECT_TRUE(file->receives && file->sends && !file->byDevice);
    EXPECT_TRUE(kernel->byDevice);
    EXPECT_EQ(kernel->device, "/dev/lirc0");
    // A driver that only decodes codes itself can neither learn nor send raw codes.
    EXPECT_EQ(find(list, "devinput"), nullptr);
    EXPECT_TRUE(
        std::is_sorted(list.drivers.begin(), list.drivers.end(),
                       [](const DriverInfo& a, const DriverInfo& b) { return a.name < b.name; }));
}

TEST_F(Drivers, thePluginFolderIsFoundAsLircsToolsFindIt)
{
    test::TempDir dir;
    const std::string options = dir.file("lirc_options.conf");
    std::ofstream(options) << "[lircd]\nplugindir = " << dir.path().string() << "\n";
    ::setenv("LIRC_OPTIONS_PATH", options.c_str(), 1);
    ::setenv("LIRC_PLUGIN_PATH", "/usr/lib", 1);
    const PluginFolder fromOptions = findPluginFolder();
    ::unsetenv("LIRC_OPTIONS_PATH");
    EXPECT_EQ(fromOptions.path, dir.path().string());
    EXPECT_EQ(fromOptions.source, options);
    ::setenv("LIRC_OPTIONS_PATH", dir.file("none.conf").c_str(), 1);
    const PluginFolder fromEnvironment = findPluginFolder();
    EXPECT_EQ(fromEnvironment.path, "/usr/lib");
    EXPECT_EQ(fromEnvironment.source, "LIRC_PLUGIN_PATH");
    ::unsetenv("LIRC_PLUGIN_PATH");
    EXPECT_EQ(findPluginFolder("/opt/x").source, "--plugins");
    const PluginFolder builtIn = findPluginFolder();
    ::unsetenv("LIRC_OPTIONS_PATH");
    EXPECT_EQ(builtIn.source, "LIRC's built-in folder");

    const DriverList none = listDrivers(dir.file("nowhere"));
    EXPECT_TRUE(none.drivers.empty());
    EXPECT_EQ(none.error, "no folder of LIRC drivers at " + dir.file("nowhere") +
                              " (from --plugins): install LIRC's drivers (Debian's package lirc) "
                              "or name their folder with --plugins");
    const DeviceError noFolder =
        openFails(test::request({}, {}, {}, dir.file("nowhere")), DeviceUse::Receive);
    EXPECT_EQ(noFolder.kind, DeviceFailure::NoPluginFolder);
    // A folder without drivers has none to offer.
    EXPECT_EQ(listDrivers(dir.path().string()).error,
              "no LIRC driver in " + dir.path().string() + " can receive or send raw codes");
}

TEST_F(Drivers, everyFailedOpenSaysWhyAndWhatMendsIt)
{
    const DeviceError unknown = openFails(test::request("nosuch"), DeviceUse::Receive);
    EXPECT_EQ(unknown.kind, DeviceFailure::NoSuchDriver);
    EXPECT_EQ(unknown.subject, "driver nosuch");
    EXPECT_NE(unknown.reason.find("tavrel-cli drivers lists those there"), std::string::npos);

    const DeviceError decoder = openFails(test::request("devinput"), DeviceUse::Receive);
    EXPECT_EQ(decoder.kind, DeviceFailure::CannotReceive);
    EXPECT_EQ(decoder.text(), "driver devinput: cannot receive raw durations (it decodes codes "
                              "itself), so it cannot learn");
    const DeviceError receiverOnly = openFails(test::request("udp"), DeviceUse::Send);
    EXPECT_EQ(receiverOnly.kind, DeviceFailure::CannotSend);

    const DeviceError missing = openFails(test::request({}, "/dev/lirc-none"), DeviceUse::Receive);
    EXPECT_EQ(missing.kind, DeviceFailure::DeviceMissing);
    EXPECT_EQ(missing.text(), "/dev/lirc-none: no such device: no receiver or transmitter is "
                              "there, or its kernel driver is not loaded (ls /dev/lirc* lists "
                              "those there are)");

    // The driver's own reason, from LIRC's log.
    const DeviceError badPort = openFails(test::request("udp", "notaport"), DeviceUse::Receive);
    EXPECT_EQ(badPort.kind, DeviceFailure::DriverFailed);
    EXPECT_EQ(badPort.text(), "driver udp on notaport: could not start: invalid port: notaport");
    const DeviceError badValue =
        openFails(test::request("udp", {}, {"clocktick:0"}), DeviceUse::Receive);
    EXPECT_EQ(badValue.kind, DeviceFailure::BadRequest);
    EXPECT_EQ(badValue.subject, "option clocktick:0");
    EXPECT_EQ(badValue.reason.rfind("its value is out of range", 0), 0u) << badValue.reason;

    // What LIRC would copy into its fixed buffers past their ends never reaches it.
    for (const DeviceRequest& request :
         {test::request("udp", {}, {"clocktick"}),
          test::request("udp", {}, {std::string(40, 'k') + ":1"}),
          test::request("udp", {}, {"clocktick:" + std::string(70, '1')}),
          test::request("udp", {}, {"clocktick:1|other:2"}),
          test::request("udp", std::string(200, '1')), test::request("../udp")})
        EXPECT_EQ(openFails(request, DeviceUse::Receive).kind, DeviceFailure::BadRequest);
}

TEST_F(Drivers, aDeviceTheUserMayNotUseNamesItsGroupAndAUdevRule)
{
    // The check runs as another user than root, who may use everything.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to take another user's place";
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string device = dir.file("lirc0");
    std::ofstream(device) << "";
    ::chmod(device.c_str(), 0660);
    ASSERT_EQ(::chown(device.c_str(), 0, 44), 0); // group video on Debian, as udev makes it
    const std::string message = dir.file("message");
    std::ofstream(message) << "";
    ::chmod(message.c_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            _exit(2);
        const DeviceOpening opening = Device::open(test::request({}, device), DeviceUse::Receive);
        std::ofstream(message) << opening.error.text();
        _exit(opening.error.kind == DeviceFailure::NotPermitted ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(message);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    const std::string group =
        text.substr(text.find("(group ") + 7, text.find(',') - text.find("(group ") - 7);
    EXPECT_EQ(text, device + ": not permitted to use it (group " + group +
                        ", -rw-rw----): add yourself to the group " + group +
                        " (sudo usermod -aG " + group +
                        " $USER, then log in again), or give your users access with a udev rule "
                        "for the device");
}

TEST_F(Drivers, oneDeviceIsOpenAtATime)
{
    DeviceOpening first =
        Device::open(test::request("udp", std::to_string(test::freeUdpPort())), DeviceUse::Receive);
    ASSERT_TRUE(first.device) << first.error.text();
    const DeviceError second = openFails(test::request("file", "/dev/null"), DeviceUse::Send);
    EXPECT_EQ(second.kind, DeviceFailure::Busy);
    EXPECT_EQ(listDrivers().error, second.reason);
    first.device.reset();
    test::TempDir dir;
    EXPECT_TRUE(Device::open(test::request("file", dir.file("out")), DeviceUse::Send).device);
}

} // namespace
} // namespace tavrel
