// LIRC's two drivers that need no hardware, as the device tests use them: `udp`, fed the way a
// receiver on UDP feeds it, and `file`, whose output is read back. And the reason to skip
// when LIRC's drivers are not installed.
#pragma once

#include "devices/Device.h"
#include "devices/Drivers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavrel::test {

// Why the device tests cannot run here (LIRC's udp or file plugin is missing), or empty.
inline std::string missingLircDrivers()
{
    const PluginFolder folder = findPluginFolder();
    if (!folder.error.empty())
        return folder.error;
    for (const char* plugin : {"udp.so", "file.so"})
        if (!std::filesystem::exists(std::filesystem::path(folder.path) / plugin))
            return std::string("LIRC's ") + plugin + " is not in " + folder.path +
                   " (Debian's package lirc installs it)";
    return {};
}

// A request by its fields in order (gcc warns of fields a designated initializer leaves out).
inline DeviceRequest request(std::string driver, std::string device = {},
                             std::vector<std::string> options = {}, std::string plugins = {})
{
    DeviceRequest made;
    made.driver = std::move(driver);
    made.device = std::move(device);
    made.options = std::move(options);
    made.plugins = std::move(plugins);
    return made;
}

// A UDP port no one listens on now (the kernel's choice of a free one).
inline int freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Durations (pulse first) as the udp driver's packets carry them with its clock tick of 1 us:
// little-endian 16-bit words, bit 15 clear for a pulse and set for a space, the duration in
// bits 0-14; a longer one as a word of duration 0 and then the duration in 32 bits.
inline std::vector<std::uint8_t> udpWords(const std::vector<std::uint32_t>& durations)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        const std::uint32_t space = i % 2 == 1 ? 0x8000u : 0u;
        const std::uint32_t micros = durations[i];
        const std::uint32_t word = (micros < 0x8000u ? micros : 0u) | space;
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        if (micros >= 0x8000u)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(micros >> shift));
    }
    return bytes;
}

// Sends durations to the udp driver on `port` as a receiver on UDP does, a few at a time.
inline void sendUdp(int port, const std::vector<std::uint32_t>& durations)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr std::size_t kPerPacket = 16; // a receiver sends as it measures, a few at a time
    const std::vector<std::uint8_t> all = udpWords(durations);
    std::size_t from = 0;
    for (std::size_t at = 0; at < durations.size(); at += kPerPacket) {
        // Where the 16th duration after `at` ends: 2 bytes each, 4 more for a long one.
        std::size_t to = from;
        for (std::size_t i = at; i < std::min(at + kPerPacket, durations.size()); ++i)
            to += durations[i] < 0x8000u ? 2 : 6;
        ::sendto(fd, all.data() + from, to - from, 0, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address);
        from = to;
    }
    ::close(fd);
}

// The durations with a jitter of up to `jitter` us either way, as a receiver measures them;
// the same seed gives the same jitter.
inline std::vector<std::uint32_t> jittered(std::vector<std::uint32_t> durations,
                                           std::uint32_t jitter, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-static_cast<int>(jitter), static_cast<int>(jitter));
    for (std::uint32_t& micros : durations)
        micros = static_cast<std::uint32_t>(std::max(1, static_cast<int>(micros) + offset(random)));
    return durations;
}

// What the file driver wrote: its "pulse N" and "space N" lines, its own comment lines left
// out.
inline std::string fileDriverLines(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::string lines;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            lines += line + "\n";
    return lines;
}

} // namespace tavrel::test
