// The core's work as a user's actions cause it: converting, showing and reading the data
// area, loading and saving a library, drawing and pressing on the waveform.
#include "BenchData.h"
#include "graph/Waveform.h"
#include "library/AtomicFile.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace tavrel::bench {
namespace {

void convertPronto_typicalNec(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(convertPronto(kNecCode));
}
BENCHMARK(convertPronto_typicalNec);

void convertPronto_999Characters(benchmark::State& state)
{
    const std::string text = longCode();
    for (auto _ : state)
        benchmark::DoNotOptimize(convertPronto(text));
}
BENCHMARK(convertPronto_999Characters);

void showBlock_256Cells(benchmark::State& state)
{
    const SignalBlock block = *convertPronto(kNecCode);
    for (auto _ : state)
        benchmark::DoNotOptimize(showBlock(block));
}
BENCHMARK(showBlock_256Cells);

void readRecordBytes_256Cells(benchmark::State& state)
{
    const CellTexts cells = showBlock(*convertPronto(kNecCode));
    for (auto _ : state)
        benchmark::DoNotOptimize(readRecordBytes(cells));
}
BENCHMARK(readRecordBytes_256Cells);

// A full library in a file of its own, read from the page cache.
class LibraryFile {
public:
    LibraryFile()
    {
        path_ = (std::filesystem::temp_directory_path() / "tavrel-bench.lir").string();
        NameList names;
        auto library = fullLibrary(names);
        if (saveFile(*library, path_, names))
            std::abort();
    }
    ~LibraryFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void loadFile_fullLibraryWithNames(benchmark::State& state)
{
    LibraryFile file;
    auto library = std::make_unique<CodeLibrary>();
    for (auto _ : state) {
        if (loadFile(*library, file.path()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(recordNames(*library));
    }
}
BENCHMARK(loadFile_fullLibraryWithNames);

void saveBytes_buildFromNames(benchmark::State& state)
{
    NameList names;
    auto library = fullLibrary(names);
    for (auto _ : state) {
        applyNames(*library, names);
        benchmark::DoNotOptimize(fileBytes(*library).data());
    }
}
BENCHMARK(saveBytes_buildFromNames);

void saveFile_writeAndSync(benchmark::State& state)
{
    LibraryFile file;
    NameList names;
    auto library = fullLibrary(names);
    for (auto _ : state) {
        if (writeFileAtomically(file.path(), fileBytes(*library), kRecordSize))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(saveFile_writeAndSync)->Unit(benchmark::kMicrosecond);

void showGraph_withDrawGraph(benchmark::State& state)
{
    const CellTexts cells = showBlock(*convertPronto(kNecCode));
    Waveform w;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.showGraph(cells));
        benchmark::DoNotOptimize(w.drawGraph());
    }
}
BENCHMARK(showGraph_withDrawGraph);

void hitTest_acrossTheWidth(benchmark::State& state)
{
    Waveform w;
    w.showGraph(showBlock(*convertPronto(kNecCode)));
    for (auto _ : state)
        for (int x = 0; x < kImageWidth; x += 8)
            benchmark::DoNotOptimize(w.hitTest(x));
    state.SetItemsProcessed(state.iterations() * ((kImageWidth + 7) / 8));
}
BENCHMARK(hitTest_acrossTheWidth);

} // namespace
} // namespace tavrel::bench

BENCHMARK_MAIN();
