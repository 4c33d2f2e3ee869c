// LIRC's irsimsend as an independent renderer for the tests: what it sends for every code of
// a remote file, as pulses and spaces in microseconds; and whether it is there at all.
#pragma once

#include "BlockRuns.h"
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

// Everything irsimsend sends for `conf`, pulse first, alike runs in a row merged. With
// `count` above 1 each key is sent that many times, as a key held that long: the first frame,
// then the remote's repeats.
inline std::vector<std::uint32_t> irsimsendAll(const TempDir& dir, const std::string& conf,
                                               int count = 1)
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

    std::vector<std::uint32_t> all;
    std::ifstream out(dir.file("simsend.out"));
    std::string kind;
    std::uint32_t micros = 0;
    bool lastPulse = false;
    while (out >> kind >> micros) {
        const bool pulse = kind == "pulse";
        if (!all.empty() && pulse == lastPulse)
            all.back() += micros;
        else if (!all.empty() || pulse)
            all.push_back(micros);
        lastPulse = pulse;
    }
    return all;
}

// Code by code, as irsimsendAll sends them; a space of `gapMicros` or more ends a code and
// is its last duration.
inline std::vector<std::vector<std::uint32_t>>
irsimsend(const TempDir& dir, const std::string& conf, std::uint32_t gapMicros, int count = 1)
{
    std::vector<std::vector<std::uint32_t>> codes(1);
    const std::vector<std::uint32_t> all = irsimsendAll(dir, conf, count);
    for (std::size_t i = 0; i < all.size(); ++i) {
        codes.back().push_back(all[i]);
        if (i % 2 == 1 && all[i] >= gapMicros)
            codes.emplace_back();
    }
    codes.pop_back();
    return codes;
}

// True when irsimsend (Debian's package lirc) is on the PATH.
inline bool haveIrsimsend()
{
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("irsimsend", "irsimsend", "--version", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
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
