// The core's work as a user's actions cause it: converting, showing and reading the data
// area, loading and saving a library, drawing and pressing on the waveform.
#include "BenchData.h"
#include "formats/Import.h"
#include "formats/Irdb.h"
#include "formats/Lirc.h"
#include "formats/Registry.h"
#include "graph/Waveform.h"
#include "library/AtomicFile.h"
#include "protocols/Decode.h"
#include "protocols/Render.h"
#include "protocols/irp/Irp.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
        // A name of this process's own: two runs at once never share the file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("tavrel-bench-" + std::to_string(::getpid()) + ".lir"))
                    .string();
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
    const Format& format = *formatsFor(FormatUse::Export)[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(writeLibrary(format, *library, names));
    state.SetLabel(std::string(format.id));
}
// Every format that writes, by its place among them.
void eachWrittenFormat(benchmark::internal::Benchmark* bench)
{
    for (std::size_t i = 0; i < formatsFor(FormatUse::Export).size(); ++i)
        bench->Arg(static_cast<std::int64_t>(i));
}
BENCHMARK(export_1024Records)->Apply(eachWrittenFormat)->Unit(benchmark::kMillisecond);

// Reading back 1024 NEC codes as each format writes them (target: under 5 us a code).
void import_1024CodesAsWritten(benchmark::State& state)
{
    NameList names;
    const auto library = fullLibrary(names);
    const SignalBlock block = *convertPronto(kNecCode);
    for (std::size_t i = 0; i < kRecordCount; ++i)
        std::copy_n(block.begin(), kNameOffset, library->records[i].begin());
    const Format& format = *formatsFor(FormatUse::Export)[static_cast<std::size_t>(state.range(0))];
    const std::string text = writeLibrary(format, *library, names).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(format.read(text, "bench", nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRecordCount));
    state.SetLabel(std::string(format.id));
}
BENCHMARK(import_1024CodesAsWritten)->Apply(eachWrittenFormat)->Unit(benchmark::kMillisecond);

// A list of `count` named Pronto codes, "code_N: 0000 ...", cycling through the learned codes
// of tests/data/pronto_corpus.tsv (real codes of many protocols and carriers) whose words are
// all four hex digits and match their header's pair counts.
inline std::string corpusList(int count)
{
    std::vector<std::string> codes;
    std::ifstream corpus(TAVREL_TEST_DATA "/pronto_corpus.tsv");
    std::string line;
    std::getline(corpus, line); // the header
    while (std::getline(corpus, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 4 || fields[0] != "learned")
            continue;
        std::vector<std::string> words;
        std::stringstream pronto(fields[3]);
        for (std::string word; pronto >> word;)
            words.push_back(word);
        const bool hex = std::all_of(words.begin(), words.end(), [](const std::string& w) {
            return w.size() == 4 && std::all_of(w.begin(), w.end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
        });
        if (hex && words.size() >= 4 && words[0] == "0000" &&
            words.size() ==
                4 + 2 * (std::stoul(words[2], nullptr, 16) + std::stoul(words[3], nullptr, 16)))
            codes.push_back(fields[3]);
    }
    std::string text;
    for (int i = 0; i < count && !codes.empty(); ++i)
        text += "code_" + std::to_string(i) + ": " +
                codes[static_cast<std::size_t>(i) % codes.size()] + "\n";
    return text;
}

// NEC1 codes of one device (D=4) and functions 0..count-1, each with its ditto, as a list.
inline std::string oneDeviceList(int count)
{
    auto byte = [](std::string& words, unsigned value) {
        for (int bit = 0; bit < 8; ++bit)
            words += (value >> bit & 1u) != 0 ? " 0015 0041" : " 0015 0016";
    };
    std::string text;
    for (int f = 0; f < count; ++f) {
        std::string words = "0000 006D 0022 0002 0157 00AC";
        byte(words, 4);
        byte(words, 0xFB);
        byte(words, static_cast<unsigned>(f) & 0xFF);
        byte(words, ~static_cast<unsigned>(f) & 0xFF);
        text += "KEY_" + std::to_string(f) + ": " + words + " 0015 0689 0157 0056 0015 0E94\n";
    }
    return text;
}

// `tavrel-cli convert --to lirc` without the process: a list read and written as a LIRC
// file, per code. Real codes of many protocols and carriers (raw remotes, one a carrier), and
// 256 codes of one NEC device (a protocol remote, which LIRC reads back before it is written).
void convert_prontoToLirc(benchmark::State& state)
{
    const bool oneDevice = state.range(0) == 1;
    const int count = oneDevice ? 256 : 1000;
    const std::string text = oneDevice ? oneDeviceList(count) : corpusList(count);
    for (auto _ : state) {
        KeptCodes kept;
        std::uint32_t place = 0;
        const CodeSink keep = [&](NamedSignal&& code) { kept.keep(std::move(code), 0, ++place); };
        benchmark::DoNotOptimize(readCodes(text, "codes.txt", nullptr, &keep));
        const std::string origin = "codes.txt";
        benchmark::DoNotOptimize(writeLircRemote(kept.codes(std::span(&origin, 1))));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(oneDevice ? "256 codes of one NEC device" : "1000 corpus codes");
}
BENCHMARK(convert_prontoToLirc)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Importing 1000 real codes of many protocols and carriers (tests/data/pronto_corpus.tsv,
// over and over) as each format writes them, the format told by the content as an import
// tells it (target: under 5 us a code). Longer codes than NEC's: air conditioners and codes
// sent twice among them.
void import_1000CorpusCodesAsWritten(benchmark::State& state)
{
    const Format& format = *formatsFor(FormatUse::Export)[static_cast<std::size_t>(state.range(0))];
    KeptCodes kept;
    std::uint32_t place = 0;
    const CodeSink keep = [&](NamedSignal&& code) { kept.keep(std::move(code), 0, ++place); };
    readCodes(corpusList(1000), "codes.txt", nullptr, &keep);
    const std::string origin = "codes.txt";
    const std::string text = format.write(kept.codes(std::span(&origin, 1)), {}).text;
    std::size_t codes = 0;
    for (auto _ : state) {
        const ImportResult read = readCodes(text, "bench");
        codes = read.codeCount;
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes));
    state.SetLabel(std::string(format.id) + ", " + std::to_string(codes) + " codes");
}
BENCHMARK(import_1000CorpusCodesAsWritten)->Apply(eachWrittenFormat)->Unit(benchmark::kMillisecond);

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

// `tavrel-cli decode FILE` of 10,000 codes without the process: the list read, each code
// decoded as the reader hands it over, per code (target: under 5 us a code, so the file is one
// process of some tens of milliseconds).
void decode_list10000Codes(benchmark::State& state)
{
    constexpr int kCount = 10000;
    const std::string text = corpusList(kCount);
    for (auto _ : state) {
        std::size_t known = 0;
        const CodeSink decode = [&](NamedSignal&& code) {
            known += decodeSignal(code.signal).empty() ? 0 : 1;
        };
        benchmark::DoNotOptimize(readCodes(text, "codes.txt", nullptr, &decode));
        benchmark::DoNotOptimize(known);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(decode_list10000Codes)->Unit(benchmark::kMillisecond);

// Making a code from its protocol and numbers (target: under 5 us a code): each protocol of
// the renderer's list, with every number at a third of its range, to durations and a block.
void renderCode_eachProtocol(benchmark::State& state)
{
    const RenderProtocol& protocol = renderProtocols()[static_cast<std::size_t>(state.range(0))];
    std::vector<RenderParam> params;
    for (const RenderParamRange& range : protocol.params)
        params.emplace_back(std::string(range.name), range.max / 3);
    for (auto _ : state) {
        const RenderResult rendered = renderCode(protocol.name, params);
        benchmark::DoNotOptimize(encodeSignal(*rendered.code, Destination::Record));
    }
    state.SetLabel(std::string(protocol.name));
}
BENCHMARK(renderCode_eachProtocol)->DenseRange(0, static_cast<int>(renderProtocols().size()) - 1);

// An IRDB file of 1024 rows of several protocols, read into blocks (target: under 5 us a code).
void import_irdb1024Codes(benchmark::State& state)
{
    const char* const rows[] = {"NEC1,26,-1,",      "NECx2,7,7,", "Sony12,1,-1,", "RC5,0,-1,",
                                "Panasonic,128,0,", "RC6,4,-1,",  "JVC,3,-1,",    "Sharp,1,-1,"};
    std::string text = "functionname,protocol,device,subdevice,function\n";
    for (int i = 0; i < 1024; ++i)
        text += "Key " + std::to_string(i) + "," + rows[i % 8] + std::to_string(i % 100) + "\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(readIrdb(text, "bench.csv"));
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(import_irdb1024Codes)->Unit(benchmark::kMillisecond);

// The IRP engine on NEC1 (targets: render under 2 us, decode under 5 us a code): the
// published definition parsed once, then codes of changing numbers rendered, and decoded from
// the structured signal and from a capture of the frame and two dittos.
constexpr const char* kNec1Irp = "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,"
                                 "(16,-4,1,^108m)*)[D:0..255,S:0..255=255-D,F:0..255]";

irp::Protocol nec1Irp()
{
    auto parsed = irp::Protocol::parse(kNec1Irp);
    if (!parsed.protocol)
        std::abort();
    return std::move(*parsed.protocol);
}

void irpRender_nec1(benchmark::State& state)
{
    const irp::Protocol nec1 = nec1Irp();
    std::int64_t f = 0;
    for (auto _ : state) {
        const irp::Value values[] = {{"D", 4}, {"F", f}};
        benchmark::DoNotOptimize(nec1.render(values));
        f = (f + 1) & 0xFF;
    }
}
BENCHMARK(irpRender_nec1);

void irpDecode_nec1(benchmark::State& state)
{
    const irp::Protocol nec1 = nec1Irp();
    std::vector<IrSignal> signals;
    for (std::int64_t f = 0; f < 256; f += 17) {
        const irp::Value values[] = {{"D", 4}, {"F", f}};
        IrSignal signal = *nec1.render(values).signal;
        if (state.range(0) == 1) // a capture: the frame and two dittos, no last space
            signal = IrSignal{signal.carrierHz, {}, signal.press(2), {}, {}};
        signals.push_back(std::move(signal));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nec1.decode(signals[k]));
        k = (k + 1) % signals.size();
    }
    state.SetLabel(state.range(0) == 1 ? "a capture of three frames" : "intro and repeat");
}
BENCHMARK(irpDecode_nec1)->Arg(0)->Arg(1);

} // namespace
} // namespace tavrel::bench

BENCHMARK_MAIN();
