// The first loadFile in a fresh process against its physical floor in a fresh process (open,
// read 256 KiB into a new buffer, close): each run is a child of its own, paired and
// interleaved, and the medians and the median ratio are printed.
// Modes: (none) 60 pairs; --quick (3 pairs, for the test suite); --child load|floor FILE
// (one timed call, printing its nanoseconds).
#include "BenchData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace tavrel;
using Clock = std::chrono::steady_clock;

long long nanosSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

int runChild(const std::string& what, const std::string& path)
{
    long long ns = 0;
    if (what == "load") {
        // The window makes a library on first use, so its making is part of the first open.
        const auto start = Clock::now();
        auto library = std::make_unique<CodeLibrary>();
        if (loadFile(*library, path))
            return 1;
        for (std::size_t i = 0; i < kRecordCount; ++i)
            if (recordNameView(*library, i).size() > kRecordSize)
                return 1;
        ns = nanosSince(start);
    } else {
        const auto start = Clock::now();
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kLibraryFileSize);
        if (bench::readWholeFile(path, buffer.get()) < 0)
            return 1;
        ns = nanosSince(start);
    }
    std::printf("%lld\n", ns);
    return 0;
}

long long runOnce(const std::string& self, const char* what, const std::string& path)
{
    const std::string command = self + " --child " + what + " '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    long long ns = -1;
    if (child == nullptr || std::fscanf(child, "%lld", &ns) != 1)
        ns = -1;
    if (child == nullptr || pclose(child) != 0 || ns < 0) {
        std::fprintf(stderr, "first_load: the %s child failed\n", what);
        std::exit(1);
    }
    return ns;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], argv[3]);
    const int pairs = argc > 1 && std::strcmp(argv[1], "--quick") == 0 ? 3 : 60;

    NameList names;
    const auto library = bench::fullLibrary(names);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tavrel-first-load-" + std::to_string(getpid()) + ".lir"))
                                 .string();
    if (saveFile(*library, path, names))
        return 1;
    std::vector<double> load, floor, ratio, quartiles;
    for (int i = 0; i < pairs; ++i) {
        load.push_back(static_cast<double>(runOnce(argv[0], "load", path)) / 1000);
        floor.push_back(static_cast<double>(runOnce(argv[0], "floor", path)) / 1000);
        ratio.push_back(load.back() / floor.back());
    }
    std::filesystem::remove(path);
    std::sort(ratio.begin(), ratio.end());
    const double r = median(ratio);
    std::printf("first loadFile in a fresh process (library made, file read, 1024 names): "
                "%.1f us; floor (open, read 256 KiB into a new buffer, close): %.1f us; "
                "ratio %.2f (%.2f to %.2f; target <= 1.50: %s)\n",
                median(load), median(floor), r, ratio[ratio.size() / 4],
                ratio[ratio.size() * 3 / 4], r <= 1.5 ? "met" : "MISSED");
    return 0;
}
