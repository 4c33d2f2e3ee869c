#include "devices/Learn.h"

#include "signal/ProntoText.h"

#include <algorithm>

namespace tavrel {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::steady_clock;

constexpr std::uint32_t kSlackMicros = 80; // two block units: short durations jitter more

// Within 10 % of the longer of the two, or within two block units.
bool nearEnough(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t longer = std::max(a, b);
    const std::uint32_t difference = longer - std::min(a, b);
    return difference <= std::max(longer / 10, kSlackMicros);
}

std::string joinedDecodes(const std::vector<Decode>& decodes)
{
    std::string text;
    for (const Decode& decode : decodes)
        text += (text.empty() ? "" : "; ") + decode.text();
    return text.empty() ? "no known protocol" : text;
}

} // namespace

EncodedBlock LearnedCode::block(Destination destination) const
{
    const HeldCarrier carrier = heldCarrier(carrierHz);
    EncodedBlock encoded = encodeBlock(carrier.byte, durations, destination);
    if (!carrier.note.empty())
        encoded.notes.insert(encoded.notes.begin(), carrier.note);
    return encoded;
}

IrSignal LearnedCode::signal() const
{
    IrSignal out;
    if (carrierHz != 0)
        out.carrierHz = carrierHz;
    out.intro = joinedDurations(durations);
    return out;
}

std::string LearnedCode::pronto() const
{
    return prontoTextOfDurations(durations, carrierHz);
}

std::string LearnedCode::decodeText() const
{
    return joinedDecodes(decodes);
}

LearnedCode learnedCode(Durations durations, std::optional<std::uint32_t> measuredHz,
                        std::uint32_t chosenHz)
{
    LearnedCode code;
    code.durations = std::move(durations);
    code.carrierMeasured = measuredHz.has_value() && *measuredHz > 0;
    code.carrierHz = code.carrierMeasured ? *measuredHz : chosenHz;
    if (!code.carrierMeasured)
        code.notes.push_back("the receiver measures no carrier: " + std::to_string(chosenHz) +
                             " Hz as chosen");
    code.decodes = decodeDurations(code.durations);
    return code;
}

CodeCollector::CodeCollector(std::chrono::milliseconds silence)
    : silenceMicros_(static_cast<std::uint32_t>(duration_cast<microseconds>(silence).count()))
{
}

void CodeCollector::append(bool pulse, std::uint32_t micros)
{
    const bool lastIsPulse = durations_.size() % 2 == 1;
    if (!durations_.empty() && lastIsPulse == pulse) // one duration reported in two parts
        durations_.back() = std::max(durations_.back(), durations_.back() + micros);
    else
        durations_.push_back(micros);
}

// After a space: past the bound nothing more is kept (the press is read to its end).
void CodeCollector::frameMayHaveEnded()
{
    keeping_ = durations_.size() < kMaxLearnedDurations;
}

bool CodeCollector::take(const Reading& reading)
{
    if (complete_)
        return true;
    switch (reading.kind) {
    case Reading::Kind::Pulse:
        if (keeping_)
            append(true, reading.value);
        break;
    case Reading::Kind::Space:
        if (!begun())
            break;
        if (reading.value >= silenceMicros_) {
            if (keeping_)
                append(false, silenceMicros_);
            complete_ = true;
        } else if (keeping_) {
            append(false, reading.value);
            frameMayHaveEnded();
        }
        break;
    case Reading::Kind::Timeout:
        complete_ = begun();
        break;
    case Reading::Kind::Carrier:
        if (reading.value > 0)
            measuredHz_ = reading.value;
        break;
    default:
        break;
    }
    return complete_;
}

bool CodeCollector::silent()
{
    complete_ = complete_ || begun();
    return complete_;
}

Durations CodeCollector::durations() const
{
    Durations code = durations_;
    if (code.size() % 2 == 1)
        code.push_back(silenceMicros_);
    return code;
}

LearnResult learnCode(Device& receiver, const LearnSettings& settings, const std::stop_token& stop,
                      const LearnProgress& progress)
{
    auto failed = [&](DeviceFailure kind, std::string reason) {
        return LearnResult{std::nullopt,
                           {kind,
                            "driver " + receiver.driverName() + " on " + receiver.deviceName(),
                            std::move(reason)}};
    };
    CodeCollector collector(settings.silence);
    const auto start = steady_clock::now();
    const auto deadline = start + settings.timeout;
    auto lastValue = start;
    std::size_t reported = 0;
    while (!collector.complete()) {
        const auto now = steady_clock::now();
        const auto silenceEnds = lastValue + settings.silence;
        if (collector.begun() && now >= silenceEnds) {
            collector.silent();
            break;
        }
        if (now >= deadline) {
            if (collector.begun()) // a key held down past the timeout: what came is the code
                break;
            const auto seconds = duration_cast<std::chrono::milliseconds>(settings.timeout).count();
            return failed(DeviceFailure::NothingReceived,
                          "nothing received in " + std::to_string(seconds / 1000) + "." +
                              std::to_string(seconds % 1000 / 100) +
                              " s: point the remote at the receiver and press a key");
        }
        const auto waitUntil = collector.begun() ? std::min(deadline, silenceEnds) : deadline;
        const Reading reading = receiver.read(duration_cast<microseconds>(waitUntil - now), stop);
        switch (reading.kind) {
        case Reading::Kind::Nothing:
            continue;
        case Reading::Kind::Cancelled:
            return failed(DeviceFailure::Cancelled, "learning cancelled");
        case Reading::Kind::Failed:
            return failed(DeviceFailure::DriverFailed, reading.error);
        case Reading::Kind::Overflow:
            return failed(DeviceFailure::DriverFailed,
                          "the receiver lost part of the code (its buffer overflowed): press "
                          "the key again");
        case Reading::Kind::End:
            if (!collector.begun())
                return failed(DeviceFailure::NothingReceived,
                              "the driver's input ended before a pulse came");
            collector.silent();
            break;
        default:
            lastValue = steady_clock::now();
            collector.take(reading);
            break;
        }
        if (progress && collector.size() != reported) {
            reported = collector.size();
            progress(reported);
        }
    }
    return {learnedCode(collector.durations(), collector.measuredHz(), settings.carrierHz), {}};
}

LearnResult learnCode(const DeviceRequest& request, const LearnSettings& settings,
                      const std::stop_token& stop, const LearnProgress& progress)
{
    DeviceOpening opening = Device::open(request, DeviceUse::Receive);
    if (!opening.device)
        return {std::nullopt, std::move(opening.error)};
    return learnCode(*opening.device, settings, stop, progress);
}

Agreement comparePresses(const LearnedCode& first, const LearnedCode& second)
{
    if (!first.decodes.empty() && first.decodes == second.decodes)
        return {true, "the same code: " + first.decodeText()};
    if (!first.decodes.empty() && !second.decodes.empty())
        return {false, "different: " + first.decodeText() + " and " + second.decodeText()};
    // The last space is the silence after the code, not part of what was pressed.
    const std::span<const std::uint32_t> a(
        first.durations.data(), first.durations.empty() ? 0 : first.durations.size() - 1);
    const std::span<const std::uint32_t> b(
        second.durations.data(), second.durations.empty() ? 0 : second.durations.size() - 1);
    if (a.size() != b.size())
        return {false, "different: " + std::to_string(first.durations.size()) + " and " +
                           std::to_string(second.durations.size()) + " durations"};
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!nearEnough(a[i], b[i]))
            return {false, "different: duration " + std::to_string(i + 1) + " is " +
                               std::to_string(a[i]) + " us and " + std::to_string(b[i]) + " us"};
    return {true,
            "the same code: " + std::to_string(first.durations.size()) + " durations within 10 %"};
}

} // namespace tavrel
