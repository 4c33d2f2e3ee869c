#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/DeviceOptions.h"
#include "cli/LibraryStore.h"
#include "cli/Shown.h"
#include "devices/Learn.h"
#include "formats/Registry.h"
#include "library/AtomicFile.h"
#include "signal/Windows1252.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace tavrel::cli {

namespace {

constexpr double kMaxTimeoutSeconds = 3600;
constexpr std::uint32_t kLowestCarrierChoice = 18000;   // the lowest a block holds
constexpr std::uint32_t kHighestCarrierChoice = 500000; // beyond any IR remote's
constexpr const char* kDefaultName = "learned";

std::vector<std::string> formatNames()
{
    std::vector<std::string> names;
    for (std::string_view id : formatIds(FormatUse::Export))
        names.emplace_back(id);
    return names;
}

// Seconds as "10" or "2.5": more than 0, at most an hour.
std::optional<std::chrono::milliseconds> parseTimeout(const std::string& text)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
        seconds > kMaxTimeoutSeconds)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
}

std::optional<std::uint32_t> parseCarrier(const std::string& text)
{
    std::uint32_t hz = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hz);
    if (error != std::errc() || end != text.data() + text.size() || hz < kLowestCarrierChoice ||
        hz > kHighestCarrierChoice)
        return std::nullopt;
    return hz;
}

// "68 durations, 38000 Hz: NEC1  D=4  F=8"
std::string summary(const LearnedCode& code)
{
    return std::to_string(code.durations.size()) + " durations, " + std::to_string(code.carrierHz) +
           " Hz: " + code.decodeText();
}

// The code, as a library record holds it, through an export format.
int printAs(const Invocation& run, const Format& format, const LearnedCode& code,
            const std::string& name)
{
    const ExportCode learned{code.signal(), ansiFromUtf8(name), 1, name};
    const ExportResult exported = format.write(std::span(&learned, 1), {});
    for (const std::string& note : exported.notes)
        run.note("--to " + std::string(format.id), note);
    return writeOutput(run, exported.text, std::nullopt);
}

// The row a learned code goes to: `row` itself where it is empty or --overwrite says so, the
// first empty row from `row` down with --fill-empty; std::nullopt after reporting none.
std::optional<std::size_t> rowToStore(const Invocation& run, const LibraryDocument& library,
                                      const std::string& path, std::size_t row,
                                      OccupiedRows occupied)
{
    if (occupied == OccupiedRows::Overwrite || library.isEmptyRow(row))
        return row;
    if (occupied == OccupiedRows::Refuse) {
        run.fail(path, occupiedRefusal({row}));
        return std::nullopt;
    }
    for (std::size_t r = row; r < kRecordCount; ++r)
        if (library.isEmptyRow(r))
            return r;
    run.fail(path, "no empty row from row " + std::to_string(row) + " to the last (1023)");
    return std::nullopt;
}

int runLearn(const Invocation& run)
{
    const Args& args = run.arguments();
    if (args.size() > 1)
        return run.wrongArguments("at most one library file");
    const bool intoLibrary = args.size() == 1;
    const auto& to = run.option("--to");
    const auto& at = run.option("--at");
    const auto& name = run.option("--name");
    if (intoLibrary && to)
        return run.usageError("--to", "prints the code; a code stored in a library is not printed");
    if (intoLibrary && (!at || !name))
        return run.usageError(args[0], "a code stored in a library needs --at ROW and --name NAME");
    if (!intoLibrary && at)
        return run.usageError("--at", "names the row of a library, and none is given");
    if (!intoLibrary && !to && name)
        return run.usageError("--name", "names the code in a library or in --to FORMAT's text");
    const auto occupied = occupiedRowsOption(run);
    if (!occupied)
        return kExitUsage;
    for (const Option& option : {kOverwriteOption, kFillEmptyOption})
        if (!intoLibrary && run.flag(option.longName))
            return run.usageError(option.longName, "chooses a library row, and none is given");

    const Format* format = nullptr;
    if (to) {
        const FormatChoice choice = findFormat(*to, FormatUse::Export);
        if (choice.format == nullptr)
            return run.usageError("--to " + *to, choice.error);
        format = choice.format;
    }
    LearnSettings settings;
    if (const auto& timeout = run.option("--timeout")) {
        const auto parsed = parseTimeout(*timeout);
        if (!parsed)
            return run.usageError("--timeout " + *timeout, "not a number of seconds (more than 0, "
                                                           "at most 3600)");
        settings.timeout = *parsed;
    }
    if (const auto& carrier = run.option("--carrier")) {
        const auto parsed = parseCarrier(*carrier);
        if (!parsed)
            return run.usageError("--carrier " + *carrier,
                                  "not a carrier in hertz from 18000 to 500000");
        settings.carrierHz = *parsed;
    }
    std::size_t row = 0;
    if (intoLibrary) {
        const auto parsed = parseRow(run, *at);
        if (!parsed)
            return kExitFailed;
        row = *parsed;
        // Refused before the wait rather than after the press: a library that cannot be
        // saved, and a row taken that the user did not say may be.
        const auto library = checkLibraryTarget(run, args[0]);
        if (!library || !rowToStore(run, *library, args[0], row, *occupied))
            return kExitFailed;
        // A driver's device that is the library, also before the library exists.
        if (const auto& device = run.option(kDeviceOption.longName)) {
            std::error_code namedFailed;
            std::error_code savedFailed;
            const auto named =
                std::filesystem::weakly_canonical(std::filesystem::absolute(*device), namedFailed);
            const auto saved = std::filesystem::weakly_canonical(
                std::filesystem::absolute(fileSavedAt(args[0])), savedFailed);
            if (!namedFailed && !savedFailed && named == saved)
                return run.fail("--device " + *device, isTheLibrary(*device, args[0]));
        }
    }

    const LearnResult learned = learnCode(deviceRequest(run), settings, {});
    if (!learned.code)
        return deviceFailed(run, learned.error);
    const LearnedCode& code = *learned.code;
    const std::string origin = "learned";
    for (const std::string& note : code.notes)
        run.note(origin, note);
    run.note(origin, summary(code));

    if (format != nullptr)
        return printAs(run, *format, code, name.value_or(kDefaultName));
    if (!intoLibrary)
        return writeOutput(run, code.pronto() + "\n", std::nullopt);

    const EncodedBlock block = code.block(Destination::Record);
    for (const std::string& note : block.notes)
        run.note(origin, note);
    // The library as it is now: another command may have stored into it during the wait.
    std::size_t into = row;
    const int stored = storeInLibrary(run, args[0], [&](LibraryDocument& library) {
        const auto chosen = rowToStore(run, library, args[0], row, *occupied);
        if (!chosen)
            return false;
        into = *chosen;
        library.putBlock(into, block.block);
        library.setName(into, *name);
        return true;
    });
    if (stored != kExitOk) {
        // The press is not lost: the code goes to standard output for the user to keep.
        run.note(origin, "not stored; standard output has it as a Pronto learned code");
        writeOutput(run, code.pronto() + "\n", std::nullopt);
        return stored;
    }
    std::fputs(
        shownLines("Stored the code in row " + std::to_string(into) + " of " + args[0] + ".\n")
            .c_str(),
        stdout);
    return kExitOk;
}

constexpr std::string_view kForms[] = {
    "[--driver NAME] [--device DEV] [--timeout SECONDS] [--carrier HZ] [--to FORMAT] "
    "[--name NAME] [--driver-option KEY:VALUE] [--plugins DIR]",
    "LIB.lir --at ROW --name NAME [--overwrite | --fill-empty] [--driver NAME] [--device DEV] "
    "[--timeout SECONDS] [--carrier HZ] [--driver-option KEY:VALUE] [--plugins DIR]",
};

constexpr Option kOptions[] = {
    kDriverOption,
    kDeviceOption,
    {.longName = "--timeout",
     .shortName = "",
     .valueName = "SECONDS",
     .help = "how long to wait for a press (10 when not given)"},
    {.longName = "--carrier",
     .shortName = "",
     .valueName = "HZ",
     .help = "the carrier where the receiver measures none (38000 when not given)"},
    {.longName = "--to",
     .shortName = "",
     .valueName = "FORMAT",
     .help = "print the code in an export format instead of as a Pronto learned code",
     .choices = formatNames},
    {.longName = "--at",
     .shortName = "",
     .valueName = "ROW",
     .help = "the library row to store it in"},
    {.longName = "--name",
     .shortName = "",
     .valueName = "NAME",
     .help = "the code's name in the library (or in FORMAT's text)"},
    {.longName = "--overwrite",
     .shortName = "",
     .valueName = "",
     .help = "replace the code and name of row ROW where it holds one"},
    {.longName = "--fill-empty",
     .shortName = "",
     .valueName = "",
     .help = "store into the first empty row from ROW down where ROW holds a code or a name"},
    kDriverOptionsOption,
    kPluginsOption,
};

} // namespace

constinit const Command learnCommand{
    .name = "learn",
    .forms = kForms,
    .summary = "one code from a receiver, printed or stored in a library",
    .description =
        "Waits up to SECONDS for a key pressed at the receiver and prints the code as a Pronto\n"
        "learned code, or in FORMAT; with LIB.lir, stores it in row ROW under NAME instead (the\n"
        "library is made when it does not exist, as import makes it). A code ends at a silence\n"
        "of 100 ms; of a key held down, the whole press is kept (a record cuts it, and says so).\n"
        "The carrier is the receiver's where it measures one, else HZ. Standard error tells\n"
        "what was learned. Where row ROW already holds a code or a name, learn refuses before\n"
        "it waits, unless --overwrite or --fill-empty says what to do; a library that cannot\n"
        "be saved is refused before the wait too, and a code that could not be stored after\n"
        "all is printed as a Pronto learned code.\n"
        "\n"
        "Without a receiver, LIRC's udp driver learns from packets sent to a UDP port:\n"
        "--driver udp --device PORT (8765 when not given). A packet holds 16-bit little-endian\n"
        "words, a pulse first: bit 15 clear for a pulse, set for a space, the duration in bits\n"
        "0-14 in ticks of 1/16384 s, or of 1 us with --driver-option clocktick:1; a word of\n"
        "duration 0 is followed by the duration in 32 bits. LIRC's file driver learns from the\n"
        "pulse and space lines of a file (mode2's text): --driver file --driver-option\n"
        "set-infile:FILE; send --driver file --device FILE writes such lines.",
    .options = kOptions,
    .run = runLearn,
};

} // namespace tavrel::cli
