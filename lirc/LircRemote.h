// LIRC remote files (lircd.conf) read through LIRC's own parser and rendered to pulses and
// spaces as lircd sends them, raw captures and protocol definitions alike. The LIRC format
// (formats/Lirc.h) makes its codes from what this gives.
#pragma once

#include "lirc/LircLines.h"
#include "signal/Durations.h"
#include "signal/SignalBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrel {

// What the rendering of a remote file tells, in the order of the file.
class LircPresses {
public:
    virtual ~LircPresses() = default;
    // A remote whose codes follow: its name and frequency (0 where it names none).
    virtual void remote(std::string_view name, std::uint32_t frequencyHz) = 0;
    // One press of a code of that remote (`name` as the file spells it, UTF-8), as the pairs
    // LIRC rendered: `durations` holds each pair's mark and the space after it (either may be
    // 0), so pairs = durations.size() / 2. Where the rendering stopped early
    // (LircRender::pressPairs), `offered` is the pairs the whole press would have, else pairs.
    // Where the press ends with a repeat (min_repeat of one or more), `repeatFrom` is the pair
    // that repeat begins at, what lircd sends again while the key is held; else pairs.
    virtual void press(std::string_view name, std::span<const std::uint32_t> durations,
                       std::size_t offered, std::size_t repeatFrom) = 0;
    // A code of that remote that is left out, and why.
    virtual void leftOut(std::string_view name, std::string reason) = 0;
    // Something else that was left out or changed: an include, a bound, a remote.
    virtual void note(LircNote note) = 0;
};

struct LircRender {
    // A press is rendered no further once it has more pairs than this.
    std::size_t pressPairs = kRecordElements / 2 + 1;
};

// Every code of every remote in `text`, rendered as lircd sends it for one press of the key
// (the code, then the remote's min_repeat repeats, each followed by its gap, the last one the
// press's last space). Before LIRC sees the text, Tavrel resolves its includes (relative to
// `fileName`'s folder, lirc/LircIncludes.h) and bounds its remotes, codes and bits
// (lirc/LircBounds.h); remotes whose durations or repeats no block can hold are left out
// before LIRC renders them. The reason the text cannot be read at all (LIRC's library
// missing, its parser refusing the file), or nothing.
std::optional<std::string> renderLircRemotes(std::string_view text, const std::string& fileName,
                                             LircPresses& out, const LircRender& render = {});

} // namespace tavrel
