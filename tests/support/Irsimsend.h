// LIRC's irsimsend as an independent renderer for the tests: what it sends for every code of
// a remote file, as pulses and spaces in microseconds.
#pragma once

#include "TempDir.h"
#include "signal/Durations.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel::test {

// Code by code, alike runs in a row merged; a space of `gapMicros` or more ends a code and
// is its last duration. With `count`, irsimsend sends each key that many times, as a key held
// down: the code, then count - 1 repeats.
inline std::vector<std::vector<std::uint32_t>>
irsimsend(const TempDir& dir, const std::string& conf, std::uint32_t gapMicros, int count = 1)
{
    const std::string file = dir.file("remote.conf");
    std::ofstream(file) << conf;
    std::remove(dir.file("simsend.out").c_str());
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(127);
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string times = std::to_string(count);
        execlp("irsimsend", "irsimsend", "-c", times.c_str(), file.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "irsimsend failed";

    std::vector<std::vector<std::uint32_t>> codes(1);
    std::ifstream out(dir.file("simsend.out"));
    std::string kind;
    std::uint32_t micros = 0;
    bool lastPulse = false;
    while (out >> kind >> micros) {
        const bool pulse = kind == "pulse";
        if (!codes.back().empty() && pulse == lastPulse)
            codes.back().back() += micros;
        else
            codes.back().push_back(micros);
        lastPulse = pulse;
        if (!pulse && micros >= gapMicros) {
            codes.emplace_back();
            lastPulse = false;
        }
    }
    codes.pop_back();
    return codes;
}

// Pulses and spaces as burst pairs, a last pulse without its space closing with 0.
inline std::vector<BurstPair> pairsOf(const std::vector<std::uint32_t>& durations)
{
    std::vector<BurstPair> pairs;
    for (std::size_t i = 0; i < durations.size(); i += 2)
        pairs.push_back({durations[i], i + 1 < durations.size() ? durations[i + 1] : 0});
    return pairs;
}

} // namespace tavrel::test
