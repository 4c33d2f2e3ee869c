// The core's work as a user's actions cause it: converting, showing and reading the data
// area, loading and saving a library, drawing and pressing on the waveform.
#include "BenchData.h"
#include "formats/Import.h"
#include "formats/Registry.h"
#include "graph/Waveform.h"
#include "library/AtomicFile.h"
#include "protocols/Decode.h"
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

void loadFile_fullLibrary(benchmark::State& state)
{
    LibraryFile file;
    auto library = std::make_unique<CodeLibrary>();
    for (auto _ : state)
        if (loadFile(*library, file.path()))
            state.SkipWithError("load failed");
}
BENCHMARK(loadFile_fullLibrary);

// Opening a library as the window does: the file read, then its 1024 names looked at.
void loadFile_fullLibraryWithNames(benchmark::State& state)
{
    LibraryFile file;
    auto library = std::make_unique<CodeLibrary>();
    for (auto _ : state) {
        if (loadFile(*library, file.path()))
            state.SkipWithError("load failed");
        for (std::size_t i = 0; i < kRecordCount; ++i)
            benchmark::DoNotOptimize(recordNameView(*library, i));
    }
}
BENCHMARK(loadFile_fullLibraryWithNames);

// Its physical floor: open the file, read its 256 KiB into a buffer kept between runs, close.
void loadFile_physicalFloor(benchmark::State& state)
{
    LibraryFile file;
    const auto buffer = std::make_unique<std::uint8_t[]>(kLibraryFileSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(readWholeFile(file.path(), buffer.get()));
}
BENCHMARK(loadFile_physicalFloor);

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

// Importing and exporting a whole library's worth of codes (target: well under 50 ms each).
std::string prontoList1024()
{
    std::string text;
    for (int i = 0; i < 1024; ++i)
        text += "Living room TV " + std::to_string(i) + ": " + kNecCode + "\n";
    return text;
}

std::string lircRemote1024()
{
    std::string text = "begin remote\n  name BENCH\n  bits 16\n  flags SPACE_ENC|CONST_LENGTH\n"
                       "  header 9000 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n"
                       "  pre_data_bits 16\n  pre_data 0x04FB\n  gap 108000\n"
                       "  frequency 38000\n  begin codes\n";
    for (int i = 0; i < 1024; ++i)
        text += "    KEY_" + std::to_string(i) + " " + std::to_string(i * 61 % 65536) + "\n";
    return text + "  end codes\nend remote\n";
}

void import_prontoList1024Codes(benchmark::State& state)
{
    const std::string text = prontoList1024();
    for (auto _ : state)
        benchmark::DoNotOptimize(readCodes(text, "bench.txt"));
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(import_prontoList1024Codes)->Unit(benchmark::kMillisecond);

void import_lircRemote1024Codes(benchmark::State& state)
{
    const std::string text = lircRemote1024();
    for (auto _ : state)
        benchmark::DoNotOptimize(readCodes(text, "bench.lircd.conf"));
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(import_lircRemote1024Codes)->Unit(benchmark::kMillisecond);

void export_1024Records(benchmark::State& state)
{
    NameList names;
    const auto library = fullLibrary(names);
    const SignalBlock block = *convertPronto(kNecCode);
    for (std::size_t i = 0; i < kRecordCount; ++i)
        std::copy_n(block.begin(), kNameOffset, library->records[i].begin());
    const Format& format = formats()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(format.write(*library, names, {}));
    state.SetLabel(std::string(format.id));
}
// Every format of the table, by its place in it.
void eachFormat(benchmark::internal::Benchmark* bench)
{
    for (std::size_t i = 0; i < formats().size(); ++i)
        bench->Arg(static_cast<std::int64_t>(i));
}
BENCHMARK(export_1024Records)->Apply(eachFormat)->Unit(benchmark::kMillisecond);

// Reading back 1024 NEC codes as each format writes them (target: under 5 us a code).
void import_1024CodesAsWritten(benchmark::State& state)
{
    NameList names;
    const auto library = fullLibrary(names);
    const SignalBlock block = *convertPronto(kNecCode);
    for (std::size_t i = 0; i < kRecordCount; ++i)
        std::copy_n(block.begin(), kNameOffset, library->records[i].begin());
    const Format& format = formats()[static_cast<std::size_t>(state.range(0))];
    const std::string text = format.write(*library, names, {}).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(format.read(text, "bench"));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRecordCount));
    state.SetLabel(std::string(format.id));
}
BENCHMARK(import_1024CodesAsWritten)->Apply(eachFormat)->Unit(benchmark::kMillisecond);

// Saying what a code is (target: well under 50 us a block).
void decodeBlock_typicalNec(benchmark::State& state)
{
    const SignalBlock block = *convertPronto(kNecCode);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeBlock(block));
}
BENCHMARK(decodeBlock_typicalNec);

void decodeBlock_noKnownProtocol(benchmark::State& state)
{
    const SignalBlock block = *convertPronto(longCode());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeBlock(block));
}
BENCHMARK(decodeBlock_noKnownProtocol);

} // namespace
} // namespace tavrel::bench

BENCHMARK_MAIN();
