#include "cli/Cli.h"
#include "protocols/Decode.h"
#include "signal/ProntoConverter.h"

#include <cstdio>

namespace tavrel::cli {

namespace {

const char* const kUsage =
    "Usage: tavrel-cli decode [TEXT]\n"
    "       tavrel-cli decode LIB.lir ROW\n"
    "Says which protocol a code is, with its numbers (\"NEC1  D=4  F=8\"), or \"no known\n"
    "protocol\": a Pronto learned code (TEXT, or standard input when there is none), or a\n"
    "library's record.\n";

} // namespace

int runDecode(Args args)
{
    if (helpAsked(args, kUsage))
        return kExitOk;
    if (args.size() > 2)
        return usageError("decode takes a Pronto code, or a library file and a row", kUsage);
    if (args.size() == 2) {
        const auto record = openLibraryRow(args[0], args[1]);
        if (!record)
            return kExitFailed;
        std::printf("%s\n", decodeText(record->signal()).c_str());
        return kExitOk;
    }
    const auto block = convertPronto(args.empty() ? readStandardInput() : args[0]);
    if (!block)
        return fail("decode", invalidProntoReason());
    std::printf("%s\n", decodeText(*block).c_str());
    return kExitOk;
}

} // namespace tavrel::cli
