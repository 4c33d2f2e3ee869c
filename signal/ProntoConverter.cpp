#include "signal/ProntoConverter.h"

#include <algorithm>

namespace tavrel {

namespace {

constexpr std::size_t kFirstPairWord = 4;

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The tokenizer's delimiters: the double quote and every white-space character, so a code
// wrapped over lines or laid out with tabs reads as the same words.
bool isDelimiter(char c)
{
    return c == '"' || isCSpace(c);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::string_view> splitTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size() && tokens.size() < kMaxWords) {
        while (i < text.size() && isDelimiter(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isDelimiter(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

std::uint32_t parseHexWord(std::string_view token)
{
    std::size_t i = 0;
    while (i < token.size() && isCSpace(token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    // Skipping a bare "0x" reads no digits and gives 0, the same as reading its "0".
    if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X'))
        i += 2;

    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < token.size(); ++i) {
        const int digit = hexDigit(token[i]);
        if (digit < 0)
            break;
        if (!overflow) {
            value = value * 16 + static_cast<std::uint64_t>(digit);
            overflow = value > 0xFFFFFFFFu;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? 0u - result : result;
}

namespace {

WordArray wordsOf(const std::vector<std::string_view>& tokens)
{
    WordArray words{};
    std::size_t n = 0;
    for (std::string_view token : tokens) {
        if (n == words.size())
            break;
        words[n++] = static_cast<std::uint16_t>(parseHexWord(token) & 0xFFFFu);
    }
    return words;
}

} // namespace

WordArray parseWords(std::string_view text)
{
    return wordsOf(splitTokens(text));
}

std::string_view notLearnedText(NotLearned why)
{
    switch (why) {
    case NotLearned::NoWords:
        return "it holds no words";
    case NotLearned::FirstWordNotZero:
        return "its first word is not 0000";
    case NotLearned::CarrierWordZero:
        return "its carrier word is 0";
    }
    return {};
}

namespace {

// Said when the pairs the header declares are not the words that follow it: the bytes stay as
// the converter's rules make them (missing words read as 0, extra ones are not read), but a
// code cut short in a copy and paste should not pass as whole.
std::string headerNote(const WordArray& words, std::size_t wordCount)
{
    const std::size_t declared = std::size_t{words[2]} + words[3];
    const std::size_t pairWords = wordCount > kFirstPairWord ? wordCount - kFirstPairWord : 0;
    if (pairWords == 2 * declared)
        return {};
    std::string note = "declares " + std::to_string(words[2]) + " + " + std::to_string(words[3]) +
                       " pairs, holds " + std::to_string(pairWords / 2);
    if (pairWords % 2 != 0)
        note += " and a word";
    if (pairWords > 2 * declared)
        return note + ": the words after them are not read";
    if (wordCount == kMaxWords)
        return note + " in the " + std::to_string(kMaxWords) + " words read";
    return note + ": cut short?";
}

// The converter's carrier byte wraps round below 18 kHz; the data area keeps that byte, and
// says so.
std::string wrapNote(std::uint32_t freq)
{
    const std::uint8_t carrier = carrierByteForHz(freq);
    if (heldCarrier(freq).byte == carrier)
        return {};
    return "carrier " + std::to_string(freq) + " Hz is below " + std::to_string(kLowestCarrierHz) +
           " Hz, the lowest a block holds: its carrier byte " + std::to_string(carrier) +
           " stands for " + std::to_string(carrierHzOfByte(carrier)) + " Hz";
}

} // namespace

ProntoConversion convertProntoCode(std::string_view text, Destination destination)
{
    const std::vector<std::string_view> tokens = splitTokens(text);
    return convertProntoWords(wordsOf(tokens), tokens.size(), destination);
}

ProntoConversion convertProntoWords(const WordArray& words, std::size_t wordCount,
                                    Destination destination)
{
    if (wordCount == 0)
        return NotLearned::NoWords;
    if (words[0] != 0)
        return NotLearned::FirstWordNotZero;
    if (words[1] == 0)
        return NotLearned::CarrierWordZero;

    const std::uint32_t freq = kProntoClockHz / words[1];
    const std::uint32_t period = 1000000u / freq;

    // Once pairs and repeat pairs lie back to back, so pair k is simply words 4 + 2k, 5 + 2k;
    // pairs past the parsed words would add nothing, so the walk stops there.
    const std::size_t pairs = std::size_t{words[2]} + words[3];
    const std::size_t pairsInArray = (words.size() - kFirstPairWord) / 2;
    Durations durations(2 * std::min(pairs, pairsInArray));
    for (std::size_t k = 0; k < durations.size(); ++k)
        durations[k] = words[kFirstPairWord + k] * period;

    const HeldCarrier held = heldCarrier(freq);
    const bool dataArea = destination == Destination::DataArea;
    EncodedBlock code =
        encodeBlock(dataArea ? carrierByteForHz(freq) : held.byte, durations, destination);
    std::vector<std::string> notes;
    for (std::string note : {headerNote(words, wordCount), dataArea ? wrapNote(freq) : held.note})
        if (!note.empty())
            notes.push_back(std::move(note));
    notes.insert(notes.end(), code.notes.begin(), code.notes.end());
    code.notes = std::move(notes);
    return code;
}

std::optional<ProntoSignal> prontoSignal(const WordArray& words, std::size_t wordCount,
                                         NotLearned& why)
{
    if (wordCount == 0 || words[0] != 0 || words[1] == 0) {
        why = wordCount == 0  ? NotLearned::NoWords
              : words[0] != 0 ? NotLearned::FirstWordNotZero
                              : NotLearned::CarrierWordZero;
        return std::nullopt;
    }
    const std::uint64_t w1 = words[1];
    ProntoSignal out;
    out.signal.carrierHz = static_cast<std::uint32_t>((kProntoClockHz + w1 / 2) / w1);
    const std::size_t pairsInArray = (words.size() - kFirstPairWord) / 2;
    const std::size_t once = std::min<std::size_t>(words[2], pairsInArray);
    const std::size_t again = std::min<std::size_t>(words[3], pairsInArray - once);
    auto part = [&](std::size_t first, std::size_t count) {
        Durations durations(2 * count);
        for (std::size_t k = 0; k < 2 * count; ++k)
            durations[k] = static_cast<std::uint32_t>(
                (words[kFirstPairWord + 2 * first + k] * w1 * 1000000 + kProntoClockHz / 2) /
                kProntoClockHz);
        return joinedDurations(durations);
    };
    out.signal.intro = part(0, once);
    out.signal.repeat = part(once, again);
    if (std::string note = headerNote(words, wordCount); !note.empty())
        out.notes.push_back(std::move(note));
    return out;
}

std::optional<ProntoSignal> prontoSignal(std::string_view text, NotLearned& why)
{
    const std::vector<std::string_view> tokens = splitTokens(text);
    return prontoSignal(wordsOf(tokens), tokens.size(), why);
}

std::optional<SignalBlock> convertPronto(std::string_view text)
{
    if (auto code = convertProntoCode(text))
        return code->block;
    return std::nullopt;
}

} // namespace tavrel
