// Learning a code from a receiver: the durations it reports, read until the code ends, made
// into a block by the shared duration encoding and into a Pronto learned code; and whether
// two presses of a key gave the same code.
#pragma once

#include "devices/Device.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"
#include "signal/IrSignal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavrel {

inline constexpr std::uint32_t kDefaultCarrierHz = 38000;

struct LearnSettings {
    // A code ends at a silence this long after a pulse: no value for this long, or a space at
    // least this long. Its last space is at most this long.
    std::chrono::milliseconds silence{100};
    // How long a learn waits for a press and for its end (a key held that long ends it too).
    std::chrono::milliseconds timeout{10000};
    // The carrier taken where the receiver measures none.
    std::uint32_t carrierHz = kDefaultCarrierHz;
};

// A learned code.
struct LearnedCode {
    // Mark first, alternating, ending with the space after the last mark.
    Durations durations;
    std::uint32_t carrierHz = 0;
    bool carrierMeasured = false; // by the receiver; else the carrier chosen
    std::vector<Decode> decodes;
    // What the user should know: "the receiver measures no carrier: 38000 Hz as chosen".
    std::vector<std::string> notes;

    // The block by the shared duration encoding for `destination`, with the carrier byte
    // nearest to carrierHz that a block holds; its notes say what was cut or changed.
    EncodedBlock block(Destination destination = Destination::DataArea) const;
    // The code as a signal: its carrier and its durations as the intro.
    IrSignal signal() const;
    // The code as a Pronto learned code by the standard Pronto clock.
    std::string pronto() const;
    // "NEC1  D=4  F=8", several decodes joined by "; ", or "no known protocol".
    std::string decodeText() const;
};

// The code of `durations` (mark first), with the receiver's carrier where it measured one,
// else `chosenHz` and a note saying so.
LearnedCode learnedCode(Durations durations, std::optional<std::uint32_t> measuredHz,
                        std::uint32_t chosenHz);

// Gathers one code from a receiver's readings. A receiver reports a space when it ends, so
// the end of a code shows as a silence. Spaces before the first pulse (the idle time before a
// press) are passed over. The whole press is kept, every frame and repeat up to the silence
// (a protocol may need several copies of its frame, and spaces inside a frame can be long),
// up to kMaxLearnedDurations; where a block cannot hold it all, the block's note says so.
class CodeCollector {
public:
    explicit CodeCollector(std::chrono::milliseconds silence);

    // Takes a pulse, space, carrier or timeout report; true once the code is complete.
    bool take(const Reading& reading);
    // Nothing came for the silence: true (complete) when the code has begun.
    bool silent();

    bool begun() const { return !durations_.empty(); }
    bool complete() const { return complete_; }
    std::size_t size() const { return durations_.size(); }
    std::optional<std::uint32_t> measuredHz() const { return measuredHz_; }
    // The durations kept, closed with a last space of the silence where none was reported.
    Durations durations() const;

private:
    void append(bool pulse, std::uint32_t micros);
    void frameMayHaveEnded();

    std::uint32_t silenceMicros_;
    Durations durations_;
    bool keeping_ = true;
    bool complete_ = false;
    std::optional<std::uint32_t> measuredHz_;
};

// The most durations one learn keeps: more than a block holds, so the cut note can count.
inline constexpr std::size_t kMaxLearnedDurations = 1024;

struct LearnResult {
    std::optional<LearnedCode> code;
    DeviceError error; // when there is no code: nothing received, cancelled, a driver's failure
};

// Called on the learning thread each time the code has grown: the durations it holds.
using LearnProgress = std::function<void(std::size_t durations)>;

// Waits for one code on an open receiver, until `settings.timeout`; `stop` ends the wait
// within milliseconds.
LearnResult learnCode(Device& receiver, const LearnSettings& settings, const std::stop_token& stop,
                      const LearnProgress& progress = {});
// The same with the receiver opened for it and closed after.
LearnResult learnCode(const DeviceRequest& request, const LearnSettings& settings,
                      const std::stop_token& stop, const LearnProgress& progress = {});

// Whether two presses gave the same code: the same decode, or (where either has none) the
// same number of durations each within 10 % (or 80 us, two block units, for short ones); the
// last space, which the silence sets, is not compared. `text` says it in words.
struct Agreement {
    bool agree = false;
    std::string text; // "the same code: NEC1  D=4  F=8", "different: 68 and 70 durations"
};
Agreement comparePresses(const LearnedCode& first, const LearnedCode& second);

} // namespace tavrel
