#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Shown.h"
#include "formats/NamedCode.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"
#include "signal/Windows1252.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

int runList(const Invocation& run)
{
    if (run.arguments().size() != 1)
        return run.wrongArguments("one library file");
    const auto library = openLibrary(run, run.arguments()[0]);
    if (!library)
        return kExitFailed;
    for (std::size_t row = 0; row < kRecordCount; ++row) {
        const LibraryRecord& record = library->records[row];
        if (!holdsCode(record))
            continue;
        const auto signal = std::span(record).first(kNameOffset);
        std::size_t elements = 0;
        for (std::size_t i = 1; i < signal.size(); ++i)
            elements += signal[i] != 0;
        double micros = 0;
        forEachStoredRun(signal, [&](bool, std::uint32_t runMicros) {
            micros += runMicros;
            return true;
        });
        const std::string name = shown(utf8FromAnsi(recordName(*library, row)));
        std::printf("%4zu  %-31s  %5.1f kHz  %3zu elements  %7.1f ms  %s%s\n", row, name.c_str(),
                    carrierKhz(record[0]), elements, micros / 1000, decodeText(signal).c_str(),
                    fillsRecord(record) ? ("  (" + std::string(kFillsRecordNote) + ")").c_str()
                                        : "");
    }
    return kExitOk;
}

constexpr std::string_view kForms[] = {"LIB.lir"};

} // namespace

constinit const Command listCommand{
    .name = "list",
    .forms = kForms,
    .summary = "the records of a library that hold a code",
    .description =
        "One line for each record that holds a code: row, name, carrier in kHz, number of\n"
        "element bytes, the approximate duration, and the protocol with its numbers; a code\n"
        "that runs to the record's last byte is marked, as an import cuts a longer code there.",
    .options = {},
    .run = runList,
};

} // namespace tavrel::cli
