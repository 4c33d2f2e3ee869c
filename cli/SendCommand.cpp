#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/DeviceOptions.h"
#include "cli/Shown.h"
#include "signal/IrSignal.h"
#include "signal/ProntoConverter.h"

#include <charconv>
#include <cstdio>

namespace tavrel::cli {

namespace {

std::optional<unsigned> parseCopies(const std::string& text)
{
    unsigned copies = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), copies);
    if (error != std::errc() || end != text.data() + text.size() || copies < 1 ||
        copies > kMaxCopies)
        return std::nullopt;
    return copies;
}

int runSend(const Invocation& run)
{
    const Args& args = run.arguments();
    const auto& pronto = run.option("--pronto");
    if (pronto && !args.empty())
        return run.wrongArguments("no library row with --pronto TEXT");
    if (!pronto && args.size() != 2)
        return run.wrongArguments("a library file and a row, or --pronto TEXT");
    unsigned copies = 1;
    if (const auto& repeat = run.option("--repeat")) {
        const auto parsed = parseCopies(*repeat);
        if (!parsed)
            return run.usageError("--repeat " + *repeat,
                                  "not a number of copies from 1 to " + std::to_string(kMaxCopies));
        copies = *parsed;
    }

    // A Pronto code is sent as its words give it, a row as its record's bytes stand for it.
    IrSignal signal;
    std::string what;
    if (pronto) {
        NotLearned why{};
        auto code = prontoSignal(*pronto, why);
        if (!code)
            return run.fail("--pronto", invalidProntoReason());
        for (const std::string& note : code->notes)
            run.note("--pronto", note);
        signal = std::move(code->signal);
        what = "the code";
    } else {
        const auto record = openLibraryRow(run, args[0], args[1]);
        if (!record)
            return kExitFailed;
        signal = blockSignal(record->signal());
        what = "row " + std::to_string(record->row) + " of " + args[0];
    }

    // Checked before a device is opened: the open itself may make a file (the file driver's).
    if (sentDurations(signal).empty())
        return run.fail(what, "holds no pulse to send");
    const DeviceRequest request = deviceRequest(run);
    const SendReport report = sendCode(request, signal, copies);
    for (const std::string& note : report.notes)
        run.note("send", note);
    if (report.error)
        return deviceFailed(run, *report.error);
    const std::string times = copies == 1 ? "once" : std::to_string(copies) + " times";
    std::fputs(shownLines("Sent " + what + " " + times + ".\n").c_str(), stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {
    "LIB.lir ROW [--driver NAME] [--device DEV] [--repeat N] [--driver-option KEY:VALUE] "
    "[--plugins DIR]",
    "--pronto TEXT [--driver NAME] [--device DEV] [--repeat N] [--driver-option KEY:VALUE] "
    "[--plugins DIR]",
};

constexpr Option kOptions[] = {
    {.longName = "--pronto",
     .shortName = "",
     .valueName = "TEXT",
     .help = "a Pronto learned code to send instead of a library's row (quote it)"},
    kDriverOption,
    kDeviceOption,
    {.longName = "--repeat",
     .shortName = "",
     .valueName = "N",
     .help = "how many times the code is sent, each copy followed by its gap (1 when not given)"},
    kDriverOptionsOption,
    kPluginsOption,
};

} // namespace

constinit const Command sendCommand{
    .name = "send",
    .forms = kForms,
    .summary = "a library's code or a Pronto code through a transmitter",
    .description =
        "Sends the code of row ROW of LIB.lir, or the Pronto learned code TEXT, N times (at most\n"
        "50) through a LIRC driver's transmitter: the durations its block encodes, at the\n"
        "carrier of its first byte where the transmitter can be set to one, each copy followed\n"
        "by the code's last space (40 ms for a code that ends with a pulse).",
    .options = kOptions,
    .run = runSend,
};

} // namespace tavrel::cli
