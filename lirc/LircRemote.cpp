// The only place in lirc/ that reads and renders remotes through LIRC's library.
#include "lirc/LircRemote.h"

#include "lirc/LircBounds.h"
#include "lirc/LircIncludes.h"
#include "lirc/LircLibrary.h"
#include "signal/IrSignal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

struct RemotesDeleter {
    void operator()(ir_remote* remotes) const { loadedLirc().free_config(remotes); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends what LIRC rendered to `pairs` (a mark and a space each), the gap after it added to
// its last space.
void addRendered(Durations& pairs, const lirc_t* data, int length, std::uint32_t gap)
{
    const std::size_t start = pairs.size();
    for (int i = 0; i < length; i += 2) {
        pairs.push_back(static_cast<std::uint32_t>(data[i] & PULSE_MASK));
        pairs.push_back(i + 1 < length ? static_cast<std::uint32_t>(data[i + 1] & PULSE_MASK) : 0);
    }
    if (pairs.size() == start)
        pairs.insert(pairs.end(), {0, 0});
    pairs.back() += gap; // the space before the next code
}

// The longest duration a block can hold: every element byte a long run.
constexpr std::int64_t kMaxBlockMicros =
    std::int64_t{kDataAreaElements} * kLongRunUnits * kUnitMicros;
// More repeats than a block has bytes cannot be held.
constexpr int kMaxRepeats = static_cast<int>(kDataAreaElements);
// LIRC strings repeats and the codes of a multi-value XMP code together when the gap after
// them is shorter than this.
constexpr lirc_t kLircJoinedGap = 10000;

// Why LIRC must not render a remote: a duration no block can hold, or more repeats than one
// has bytes. Empty when it may.
std::string refusedTimings(const ir_remote& remote)
{
    const std::pair<const char*, std::int64_t> durations[] = {
        {"header", remote.phead},
        {"header", remote.shead},
        {"three", remote.pthree},
        {"three", remote.sthree},
        {"two", remote.ptwo},
        {"two", remote.stwo},
        {"one", remote.pone},
        {"one", remote.sone},
        {"zero", remote.pzero},
        {"zero", remote.szero},
        {"plead", remote.plead},
        {"ptrail", remote.ptrail},
        {"foot", remote.pfoot},
        {"foot", remote.sfoot},
        {"repeat", remote.prepeat},
        {"repeat", remote.srepeat},
        {"pre", remote.pre_p},
        {"pre", remote.pre_s},
        {"post", remote.post_p},
        {"post", remote.post_s},
        {"gap", remote.gap},
        {"gap", remote.gap2},
        {"repeat_gap", remote.repeat_gap},
    };
    for (const auto& [key, micros] : durations)
        if (micros < 0 || micros > kMaxBlockMicros)
            return std::string(key) + " " + std::to_string(micros) +
                   " us is longer than a block can hold (" + std::to_string(kMaxBlockMicros) +
                   " us)";
    if (remote.min_repeat > kMaxRepeats)
        return "min_repeat " + std::to_string(remote.min_repeat) +
               " is more repeats than a block has bytes (" + std::to_string(kMaxRepeats) + ")";
    return {};
}

// LIRC's largest duration, which its tools write as the gap of a remote that has none.
constexpr lirc_t kLircNoGap = PULSE_MASK;

// A remote without a gap (`gap 16777215`) as one whose codes end with their last pulse: no
// gap, so no constant length to keep, and no repeats (they would run into the code). The
// note, when its repeats are left out; else empty.
std::string withoutGap(ir_remote& remote)
{
    if (remote.gap != kLircNoGap)
        return {};
    remote.gap = 0;
    remote.gap2 = 0;
    remote.flags &= ~CONST_LENGTH;
    if (remote.min_repeat <= 0)
        return {};
    const int repeats = remote.min_repeat;
    remote.min_repeat = 0;
    return "gap " + std::to_string(kLircNoGap) + " (no gap): its min_repeat " +
           std::to_string(repeats) + " repeats are left out";
}

// Why LIRC must not render a raw code: a duration no block can hold. Empty when it may.
std::string refusedSignals(const ir_ncode& code)
{
    for (int i = 0; i < code.length; ++i)
        if (code.signals[i] < 0 || code.signals[i] > kMaxBlockMicros)
            return "a duration of " + std::to_string(static_cast<std::uint32_t>(code.signals[i])) +
                   " us is longer than a block can hold (" + std::to_string(kMaxBlockMicros) +
                   " us)";
    return {};
}

// LIRC's rendering of one press of a key, as lircd sends it: the code, then its min_repeat
// repeats (the remote's `repeat` frame where it has one), each followed by its gap. The toggle
// states are those of a first press (toggle_mask's back at its start, toggle_bit_mask's bits
// set), so that every code is rendered as lircd first sends it. A multi-value XMP code is rendered
// by its first value: LIRC would go round its values without end where they would be strung
// together, and fails there anyway. Rendering stops once a record could not hold more; `offered` is
// then what the whole press would have, the repeats not rendered counted like the last one. False
// when LIRC cannot render the code.
bool renderPress(const LircLibrary& lirc, ir_remote& remote, ir_ncode& code, Durations& pairs,
                 std::size_t& offered, std::size_t& repeatFrom, std::size_t maxPairs)
{
    remote.toggle_mask_state = 0;
    // lircd flips a remote's toggle bits before each press: its first press has them set.
    remote.toggle_bit_mask_state = remote.toggle_bit_mask;
    *lirc.repeat_remote = nullptr; // a first press
    const bool xmpValues = (remote.flags & IR_PROTOCOL_MASK) == XMP && code.next != nullptr;
    ir_code_node* const values = code.next;
    if (xmpValues)
        code.next = nullptr;
    // A raw remote repeats its code: a `repeat` line there would be sent from a buffer LIRC
    // does not point at.
    const lirc_t repeatPulse = remote.prepeat;
    if (is_raw(&remote))
        remote.prepeat = 0;
    // Each frame is rendered on its own, the repeats counted here: LIRC strings repeats with
    // short gaps onto the code in one buffer, which a long code and its repeats overflow.
    const int repeats = std::max(remote.min_repeat, 0);
    remote.min_repeat = 0;
    bool rendered = true;
    // Repeats go on from the buffer the code was rendered into, as in lircd.
    lirc.send_buffer_init();
    for (int frame = 0;; ++frame) {
        rendered = lirc.send_buffer_put(&remote, &code) != 0 &&
                   !(xmpValues && remote.min_remaining_gap < kLircJoinedGap);
        if (!rendered)
            break;
        const auto gap = static_cast<std::uint32_t>(std::max<lirc_t>(remote.min_remaining_gap, 0));
        const std::size_t before = pairs.size() / 2;
        addRendered(pairs, lirc.send_buffer_data(), lirc.send_buffer_length(), gap);
        offered = pairs.size() / 2;
        repeatFrom = frame == 0 ? offered : before;
        if (frame == repeats)
            break;
        if (offered > maxPairs) {
            offered += static_cast<std::size_t>(repeats - frame) * (offered - before);
            break;
        }
        *lirc.repeat_remote = &remote;
        *lirc.repeat_code = &code;
    }
    *lirc.repeat_remote = nullptr;
    *lirc.repeat_code = nullptr;
    remote.min_repeat = repeats;
    remote.prepeat = repeatPulse;
    code.next = values;
    return rendered;
}

} // namespace

std::optional<std::string> renderLircRemotes(std::string_view text, const std::string& fileName,
                                             LircPresses& out, const LircRender& render)
{
    std::string unloaded;
    const LircLibrary* lirc = lircLibrary(&unloaded);
    if (lirc == nullptr)
        return unloaded;
    quietLircLog();
    const std::string lines = lircLineEnds(text);
    ResolvedText resolved = resolveLircIncludes(lines, fileName);
    BoundedText bounded = boundLircText(resolved.text);
    for (LircNote& note : resolved.notes)
        out.note(std::move(note));
    for (LircNote& note : bounded.notes)
        out.note(std::move(note));
    if (!bounded.anyRemote)
        return std::nullopt;

    // LIRC's parser reads a stream; the text in memory serves as one.
    std::string& copy = bounded.text;
    std::unique_ptr<std::FILE, FileCloser> file(
        fmemopen(copy.empty() ? nullptr : copy.data(), std::max<std::size_t>(copy.size(), 1), "r"));
    if (!file)
        return "could not read the file";
    ir_remote* parsed = lirc->read_config(file.get(), fileName.c_str());
    // Some of LIRC's errors come back as (void*)-1 rather than a null pointer.
    if (parsed == nullptr || reinterpret_cast<std::intptr_t>(parsed) == -1)
        return "LIRC could not read this file as a remote";
    const std::unique_ptr<ir_remote, RemotesDeleter> remotes(parsed);
    Durations pairs;
    for (ir_remote* remote = remotes.get(); remote != nullptr; remote = remote->next) {
        const std::string_view remoteName = remote->name != nullptr ? remote->name : "";
        if (const std::string note = withoutGap(*remote); !note.empty())
            out.note({0, "remote " + std::string(remoteName) + ": " + note});
        if (const std::string refused = refusedTimings(*remote); !refused.empty()) {
            out.note({0, "remote " + std::string(remoteName) + ": " + refused + "; left out"});
            continue;
        }
        out.remote(remoteName, remote->freq);
        for (ir_ncode* code = remote->codes; code != nullptr && code->name != nullptr; ++code) {
            if (std::string refused = refusedSignals(*code); !refused.empty()) {
                out.leftOut(code->name, std::move(refused) + "; left out");
                continue;
            }
            pairs.clear();
            std::size_t offered = 0;
            std::size_t repeatFrom = 0;
            if (!renderPress(*lirc, *remote, *code, pairs, offered, repeatFrom,
                             render.pressPairs)) {
                out.leftOut(code->name, "LIRC could not render this code");
                continue;
            }
            out.press(code->name, pairs, offered, repeatFrom);
        }
    }
    return std::nullopt;
}

} // namespace tavrel
