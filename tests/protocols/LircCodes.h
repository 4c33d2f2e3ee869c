// What the tests that hold a renderer against LIRC's irsimsend share: a code's bit fields as
// LIRC's code number, a remote of such codes, and two duration lists side by side.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::test {

struct Field {
    std::uint64_t value;
    int width;
};

// The bits the fields send, in order, as LIRC's code number (the first bit sent highest).
inline std::pair<std::uint64_t, int> lircCode(const std::vector<Field>& fields, bool lsbFirst)
{
    std::uint64_t code = 0;
    int bits = 0;
    for (const Field& field : fields)
        for (int i = 0; i < field.width; ++i) {
            const int bit = lsbFirst ? i : field.width - 1 - i;
            code = code << 1 | ((field.value >> bit) & 1u);
            ++bits;
        }
    return {code, bits};
}

// A code's line of a remote: "    K7 0x1FE".
inline std::string lircCodeLine(int k, std::uint64_t code)
{
    char line[64];
    std::snprintf(line, sizeof line, "    K%d 0x%llX\n", k, static_cast<unsigned long long>(code));
    return line;
}

// A remote named TEST of `bits` bits with `timing` (its lines besides name, bits and codes) and
// `codes` (lircCodeLine's); an RC6 remote has its trailer bit marked by a mask.
inline std::string lircRemote(int bits, const std::string& timing, bool rc6,
                              const std::string& codes)
{
    std::string conf = "begin remote\n  name TEST\n  bits " + std::to_string(bits) + "\n" + timing;
    if (rc6) {
        char mask[48];
        std::snprintf(mask, sizeof mask, "  rc6_mask 0x%llX\n", 1ull << (bits - 5));
        conf += mask;
    }
    return conf + "  begin codes\n" + codes + "  end codes\nend remote\n";
}

// " 9024/9024 4512/4500 ...": each duration of ours and of LIRC's, "-" where one list ends.
inline std::string bothDurations(const std::vector<std::uint32_t>& ours,
                                 const std::vector<std::uint32_t>& lirc)
{
    std::string both;
    for (std::size_t i = 0; i < std::max(lirc.size(), ours.size()); ++i)
        both += " " + (i < ours.size() ? std::to_string(ours[i]) : "-") + "/" +
                (i < lirc.size() ? std::to_string(lirc[i]) : "-");
    return both;
}

} // namespace tavrel::test
