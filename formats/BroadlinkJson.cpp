#include "formats/BroadlinkJson.h"

#include "formats/BroadlinkPacket.h"
#include "formats/TextLines.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavrel {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 16;
constexpr std::string_view kStoreKeyStart = "broadlink_remote_";

// A value found below "commands" or "data": its name, and its text when it is a string.
struct FoundValue {
    std::string name;
    std::optional<std::string> text;
    std::string kind; // what it is when it is no string: "a number", "an object"
};

// What the walk keeps of a file: the few top-level strings that say what it is, and the values
// below its "commands" and "data" keys. Nothing else is stored, so memory follows the codes.
struct FoundFile {
    std::optional<std::string> controller; // "supportedController"
    std::optional<std::string> encoding;   // "commandsEncoding"
    std::optional<std::string> storeKey;   // "key"
    std::vector<FoundValue> commands;
    std::vector<FoundValue> data;
    std::string error; // why the text is not read as JSON
};

// nlohmann's event interface: no document is built, and the nesting is bounded here.
class Walk : public nlohmann::json_sax<Json> {
public:
    explicit Walk(FoundFile& found)
        : found_(found)
    {
    }

    bool null() override { return value(std::nullopt, "null"); }
    bool boolean(bool) override { return value(std::nullopt, "true or false"); }
    bool number_integer(number_integer_t) override { return value(std::nullopt, "a number"); }
    bool number_unsigned(number_unsigned_t) override { return value(std::nullopt, "a number"); }
    bool number_float(number_float_t, const string_t&) override
    {
        return value(std::nullopt, "a number");
    }
    bool string(string_t& text) override { return value(std::move(text), "a string"); }
    bool binary(binary_t&) override { return value(std::nullopt, "binary data"); }

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override
    {
        levels_.back().key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        found_.error = ex.what();
        return false;
    }

private:
    struct Level {
        bool array = false;
        std::string key;       // the object's current key
        std::size_t count = 0; // the array's values so far
    };

    bool open(bool array)
    {
        if (levels_.size() >= kMaxDepth) {
            found_.error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        if (!levels_.empty() && levels_.back().array)
            ++levels_.back().count; // a nested value takes its place in the array
        levels_.push_back({array, {}, 0});
        return true;
    }

    bool close()
    {
        levels_.pop_back();
        return true;
    }

    // The list a value at the current level belongs to: below the top-level "commands" or
    // "data"; null elsewhere.
    std::vector<FoundValue>* list()
    {
        if (levels_.size() < 2 || levels_.front().array)
            return nullptr;
        if (levels_.front().key == "commands")
            return &found_.commands;
        if (levels_.front().key == "data")
            return &found_.data;
        return nullptr;
    }

    // The keys and positions from below the top level's key to the value: "cool/auto/16".
    std::string path() const
    {
        std::string name;
        for (std::size_t i = 1; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            name +=
                (name.empty() ? "" : "/") + (level.array ? std::to_string(level.count) : level.key);
        }
        return name;
    }

    bool value(std::optional<std::string> text, const char* kind)
    {
        if (levels_.empty())
            return true; // a document that is a single value holds nothing
        Level& level = levels_.back();
        if (level.array)
            ++level.count;
        if (levels_.size() == 1 && !level.array && text) {
            if (level.key == "supportedController")
                found_.controller = std::move(text);
            else if (level.key == "commandsEncoding")
                found_.encoding = std::move(text);
            else if (level.key == "key")
                found_.storeKey = std::move(text);
            return true;
        }
        if (std::vector<FoundValue>* found = list())
            found->push_back({path(), std::move(text), kind});
        return true;
    }

    FoundFile& found_;
    std::vector<Level> levels_;
};

enum class Encoding { Base64, Hex, Pronto };

std::optional<std::vector<std::uint8_t>> hexBytes(std::string_view text)
{
    if (text.size() % 2 != 0 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    auto nibble = [](char c) {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    };
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    return bytes;
}

// One value as a code, or why it is none.
std::optional<IrSignal> codeOf(const FoundValue& value, Encoding encoding, std::string& why)
{
    if (!value.text) {
        why = value.kind + ", not a code";
        return std::nullopt;
    }
    const std::string_view text = trimmed(*value.text);
    if (encoding == Encoding::Pronto) {
        NotLearned notLearned{};
        auto converted = prontoSignal(text, notLearned);
        if (!converted || converted->signal.empty()) {
            why = "not a learned Pronto code";
            return std::nullopt;
        }
        return std::move(converted->signal);
    }
    const auto bytes = encoding == Encoding::Hex ? hexBytes(text) : base64Bytes(text);
    if (!bytes) {
        why = encoding == Encoding::Hex ? "not hex digits" : "not base64";
        return std::nullopt;
    }
    return broadlinkSignal(*bytes, why);
}

} // namespace

bool looksLikeBroadlinkJson(std::string_view text)
{
    text = trimmed(withoutBom(text));
    return text.starts_with('{') && (text.find("\"commands\"") != std::string_view::npos ||
                                     text.find(kStoreKeyStart) != std::string_view::npos);
}

ImportResult readBroadlinkJson(std::string_view text, const CodeSink* sink)
{
    FoundFile found;
    Walk walk(found);
    text = withoutBom(text);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &walk);
    if (!parsed || !found.error.empty())
        return ImportResult::failed("not a JSON file Tavrel reads: " +
                                    (found.error.empty() ? std::string("no JSON") : found.error));

    const bool store = found.storeKey && found.storeKey->starts_with(kStoreKeyStart);
    Encoding encoding = Encoding::Base64;
    const std::vector<FoundValue>* values = &found.data;
    if (!store) {
        if (!found.controller)
            return ImportResult::failed("a JSON file that is neither a SmartIR code file (it "
                                        "names no \"supportedController\") nor Home Assistant's "
                                        "Broadlink codes");
        if (*found.controller != "Broadlink")
            return ImportResult::failed("a SmartIR code file for the \"" +
                                        found.controller->substr(0, 40) +
                                        "\" controller; Tavrel reads those for Broadlink");
        const std::string named = found.encoding.value_or("Base64");
        if (named == "Hex")
            encoding = Encoding::Hex;
        else if (named == "Pronto")
            encoding = Encoding::Pronto;
        else if (named != "Base64")
            return ImportResult::failed("its codes are encoded as \"" + named.substr(0, 40) +
                                        "\"; Tavrel reads Base64, Hex and Pronto");
        values = &found.commands;
    }

    ImportResult result;
    if (encoding != Encoding::Pronto)
        result.notes.push_back({0, std::string(kBroadlinkCarrierNote)});
    for (const FoundValue& value : *values) {
        std::string why;
        auto code = codeOf(value, encoding, why);
        if (!code) {
            result.notes.push_back({0, value.name + ": " + why});
            continue;
        }
        result.add({recordNameOf(ansiFromUtf8(value.name)), std::move(*code), 0}, sink);
    }
    if (result.codeCount == 0)
        return ImportResult::failed(values->empty() ? "no codes in the file"
                                                    : "no infrared codes in the file: " +
                                                          result.notes.back().reason);
    return result;
}

} // namespace tavrel
