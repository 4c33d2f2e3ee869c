// The Pronto codes the tests share: the short example whose block is worked out by hand, and
// a learned NEC1 code with its repeat.
#pragma once

namespace tavrel::test {

// Two pairs at 38 kHz: 78 C1 13 8D 7E 27 and zeros (ProntoConverterTest works it out).
inline constexpr char kExampleCode[] = "0000 006D 0002 0000 0060 0020 0010 0100";

// NEC1 D=4 F=2 (the bytes 04 FB 02 FD sent least significant bit first), one frame and one
// ditto, at 38 kHz.
inline constexpr char kNecCode[] =
    "0000 006D 0022 0002 0157 00AC 0015 0016 0015 0016 0015 0041 0015 0016 0015 0016 "
    "0015 0016 0015 0016 0015 0016 0015 0041 0015 0041 0015 0016 0015 0041 0015 0041 "
    "0015 0041 0015 0041 0015 0041 0015 0016 0015 0041 0015 0016 0015 0016 0015 0016 "
    "0015 0016 0015 0016 0015 0016 0015 0041 0015 0016 0015 0041 0015 0041 0015 0041 "
    "0015 0041 0015 0041 0015 0041 0015 0689 0157 0056 0015 0E94";

} // namespace tavrel::test
