#include "formats/BroadlinkJson.h"

#include "formats/BroadlinkPacket.h"
#include "formats/Runs.h"
#include "formats/TextLines.h"
#include "signal/ProntoConverter.h"
#include "signal/Windows1252.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavrel {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kKeptBytes = 200; // of a key or a top-level string: enough to name it
constexpr std::string_view kStoreKeyStart = "broadlink_remote_";

// The first kKeptBytes of a text, whole UTF-8 characters: what is kept of a key or a string
// that only names something, so that a long one costs no more than a short one.
void keepFirst(std::string& text)
{
    if (text.size() <= kKeptBytes)
        return;
    std::size_t cut = kKeptBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    text.shrink_to_fit();
}

// A value found below "commands" or "data": its name, and its text when it is a string.
struct FoundValue {
    std::string name;
    const std::string* text = nullptr;
    const char* kind = ""; // what it is when it is no string: "a number", "an object"
};

// What the first reading of a file keeps: the few top-level strings that say what it is (their
// first kKeptBytes), whether anything lies below "commands" or "data", and why the text is not
// read as JSON.
struct FoundFile {
    std::optional<std::string> controller; // "supportedController"
    std::optional<std::string> encoding;   // "commandsEncoding"
    std::optional<std::string> storeKey;   // "key"
    bool commands = false;
    bool data = false;
    std::string error;
};

// nlohmann's event interface: no document is built, and the nesting is bounded here. The first
// reading finds what the file is; the second hands each value below the chosen top-level key
// ("commands" or "data") to `take` as it comes, so nothing of the file is kept but the codes.
class Walk : public nlohmann::json_sax<Json> {
public:
    Walk(FoundFile& found, std::string_view wanted,
         std::function<void(const FoundValue&)> take = nullptr)
        : found_(found)
        , wanted_(wanted)
        , take_(std::move(take))
    {
    }

    bool null() override { return value(nullptr, "null"); }
    bool boolean(bool) override { return value(nullptr, "true or false"); }
    bool number_integer(number_integer_t) override { return value(nullptr, "a number"); }
    bool number_unsigned(number_unsigned_t) override { return value(nullptr, "a number"); }
    bool number_float(number_float_t, const string_t&) override
    {
        return value(nullptr, "a number");
    }
    bool string(string_t& text) override { return value(&text, "a string"); }
    bool binary(binary_t&) override { return value(nullptr, "binary data"); }

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override
    {
        std::string& kept = levels_.back().key;
        kept = std::move(key);
        keepFirst(kept);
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
        std::string key;       // the object's current key (its first kKeptBytes)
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
        if (levels_.size() == 1)
            below();
        levels_.push_back({array, {}, 0});
        return true;
    }

    bool close()
    {
        levels_.pop_back();
        return true;
    }

    // Something lies below the top level's current key.
    void below()
    {
        if (levels_.front().array)
            return;
        found_.commands = found_.commands || levels_.front().key == "commands";
        found_.data = found_.data || levels_.front().key == "data";
    }

    // The keys and positions from below the top level's key to the value: "cool/auto/16".
    std::string path() const
    {
        std::string name;
        for (std::size_t i = 1; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            if (i > 1)
                name += '/';
            name += level.array ? std::to_string(level.count) : level.key;
        }
        return name;
    }

    bool value(string_t* text, const char* kind)
    {
        if (levels_.empty())
            return true; // a document that is a single value holds nothing
        Level& level = levels_.back();
        if (level.array)
            ++level.count;
        if (levels_.size() == 1 && !level.array) {
            if (text && level.key == "supportedController")
                keepString(found_.controller, *text);
            else if (text && level.key == "commandsEncoding")
                keepString(found_.encoding, *text);
            else if (text && level.key == "key")
                keepString(found_.storeKey, *text);
            return true;
        }
        below();
        if (take_ && !levels_.front().array && levels_.front().key == wanted_)
            take_({path(), text, kind});
        return true;
    }

    static void keepString(std::optional<std::string>& kept, std::string& text)
    {
        kept = std::move(text);
        keepFirst(*kept);
    }

    FoundFile& found_;
    std::string_view wanted_;
    std::function<void(const FoundValue&)> take_;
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
// A Pronto code's `block` is the converter's, as a library keeps a Pronto code.
std::optional<IrSignal> codeOf(const FoundValue& value, Encoding encoding, std::string& why,
                               std::shared_ptr<const EncodedBlock>& block)
{
    if (value.text == nullptr) {
        why = std::string(value.kind) + ", not a code";
        return std::nullopt;
    }
    const std::string_view text = trimmed(*value.text);
    if (encoding == Encoding::Pronto) {
        NotLearned notLearned{};
        auto converted = prontoSignal(text, notLearned);
        const auto record = convertProntoCode(text, Destination::Record);
        if (!converted || !record || record->block[1] == 0) {
            why = quotedValue(*value.text) + " is not a learned Pronto code";
            return std::nullopt;
        }
        block = std::make_shared<const EncodedBlock>(*record);
        return std::move(converted->signal);
    }
    const auto bytes = encoding == Encoding::Hex ? hexBytes(text) : base64Bytes(text);
    if (!bytes) {
        why = quotedValue(*value.text) +
              (encoding == Encoding::Hex ? " is not hex digits" : " is not base64");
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
    text = withoutBom(text);
    {
        Walk scan(found, {});
        const bool parsed = Json::sax_parse(text.begin(), text.end(), &scan);
        if (!parsed || !found.error.empty())
            return ImportResult::failed(
                "not a JSON file Tavrel reads: " +
                (found.error.empty() ? std::string("no JSON") : found.error));
    }

    const bool store = found.storeKey && found.storeKey->starts_with(kStoreKeyStart);
    Encoding encoding = Encoding::Base64;
    if (!store) {
        if (!found.controller)
            return ImportResult::failed("a JSON file that is neither a SmartIR code file (it "
                                        "names no \"supportedController\") nor Home Assistant's "
                                        "Broadlink codes");
        if (*found.controller != "Broadlink")
            return ImportResult::failed("a SmartIR code file for the " +
                                        quotedValue(*found.controller) +
                                        " controller; Tavrel reads those for Broadlink");
        const std::string named = found.encoding.value_or("Base64");
        if (named == "Hex")
            encoding = Encoding::Hex;
        else if (named == "Pronto")
            encoding = Encoding::Pronto;
        else if (named != "Base64")
            return ImportResult::failed("its codes are encoded as " + quotedValue(named) +
                                        "; Tavrel reads Base64, Hex and Pronto");
    }
    // The second reading: each value a code or a note as it comes.
    ImportResult result;
    NoteList notes;
    Walk read(found, store ? "data" : "commands", [&](const FoundValue& value) {
        std::string why;
        std::shared_ptr<const EncodedBlock> block;
        auto code = codeOf(value, encoding, why, block);
        if (!code) {
            notes.add(result, 0, value.name + ": " + why);
            return;
        }
        NamedSignal named{recordNameOf(ansiFromUtf8(value.name)), std::move(*code), 0};
        named.block = std::move(block);
        result.add(std::move(named), sink);
    });
    Json::sax_parse(text.begin(), text.end(), &read);
    if (result.codeCount == 0 && result.notes.empty())
        return ImportResult::failed("no codes in the file");
    notes.finish(result);
    return result;
}

} // namespace tavrel

namespace tavrel {

namespace {

constexpr std::size_t kNameLevels = 12; // of a name's '/' parts nested below "commands"
constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

// A key of the "commands" object or below: a code, or an object of further keys.
struct Node {
    std::string key;
    std::size_t record = kNoRecord; // the code's record, for a code
    std::vector<std::size_t> children;
};

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The name's parts between '/', at most kNameLevels of them (the rest stays in the last), so
// that what is written is no deeper than a reader takes.
std::vector<std::string_view> partsOf(std::string_view name)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < kNameLevels) {
        const std::size_t slash = name.find('/');
        if (slash == std::string_view::npos)
            break;
        parts.push_back(name.substr(0, slash));
        name.remove_prefix(slash + 1);
    }
    parts.push_back(name);
    return parts;
}

class CommandTree {
public:
    CommandTree() { nodes_.push_back({}); }

    // Puts the code of `record` at its name's place; where that holds a code already, or a
    // part of the way is a code, at the top under the whole name, made unique with " (2)" and
    // on. Gives the key where it went other than by its name, else empty.
    std::string put(std::string_view name, std::size_t record)
    {
        const std::vector<std::string_view> parts = partsOf(name);
        std::size_t at = 0;
        bool free = true;
        for (std::size_t i = 0; i + 1 < parts.size() && free; ++i) {
            const std::size_t child = find(at, parts[i]);
            if (child == kNoRecord)
                at = add(at, parts[i], kNoRecord);
            else if (nodes_[child].record != kNoRecord)
                free = false;
            else
                at = child;
        }
        if (free && find(at, parts.back()) == kNoRecord) {
            add(at, parts.back(), record);
            return {};
        }
        std::string key(name);
        for (std::size_t n = 2; find(0, key) != kNoRecord; ++n)
            key = std::string(name) + " (" + std::to_string(n) + ")";
        add(0, key, record);
        return key == name && parts.size() > 1 ? std::string() : key;
    }

    const Node& node(std::size_t index) const { return nodes_[index]; }

private:
    std::size_t find(std::size_t parent, std::string_view key) const
    {
        const auto found = index_.find({parent, std::string(key)});
        return found == index_.end() ? kNoRecord : found->second;
    }

    std::size_t add(std::size_t parent, std::string_view key, std::size_t record)
    {
        const std::size_t index = nodes_.size();
        nodes_.push_back({std::string(key), record, {}});
        nodes_[parent].children.push_back(index);
        index_.emplace(std::pair{parent, std::string(key)}, index);
        return index;
    }

    std::vector<Node> nodes_;
    std::map<std::pair<std::size_t, std::string>, std::size_t> index_;
};

} // namespace

ExportResult writeSmartIr(std::span<const ExportCode> codes, const ExportOptions& options)
{
    ExportResult out;
    CarrierNote carriers;
    const std::vector<RecordToWrite> records = recordsToWrite(codes);
    CommandTree tree;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RecordToWrite& record = records[i];
        if (!record.leftOut.empty()) {
            out.notes.push_back(record.leftOut);
            continue;
        }
        carriers.take(*record.code);
        const std::string name =
            utf8FromAnsi(exportName(record.code->name, record.code->number, false));
        const std::string key = tree.put(name, i);
        if (!key.empty())
            out.notes.push_back(record.code->label + ": " + quotedValue(name) +
                                " is taken: written as " + quotedValue(key));
    }
    out.text = "{\n    \"manufacturer\": \"Unknown\",\n    \"supportedModels\": [],\n"
               "    \"supportedController\": \"Broadlink\",\n"
               "    \"commandsEncoding\": \"Base64\",\n    \"commands\": {";
    // Depth first, each object's keys in the order their first code came.
    struct Open {
        std::size_t node;
        std::size_t next;
    };
    std::vector<Open> open = {{0, 0}};
    while (!open.empty()) {
        Open& top = open.back();
        const Node& parent = tree.node(top.node);
        if (top.next == parent.children.size()) {
            const std::string indent(4 * open.size(), ' ');
            if (!parent.children.empty())
                out.text += "\n" + indent;
            out.text += "}";
            open.pop_back();
            if (open.size() == 1)
                flushWhenLarge(out.text, options);
            continue;
        }
        const std::size_t index = parent.children[top.next++];
        const Node& child = tree.node(index);
        out.text += top.next > 1 ? ",\n" : "\n";
        out.text += std::string(4 * (open.size() + 1), ' ');
        appendJsonString(out.text, child.key);
        out.text += ": ";
        if (child.record == kNoRecord) {
            out.text += "{";
            open.push_back({index, 0});
            continue;
        }
        const RecordToWrite& record = records[child.record];
        bool capped = false;
        out.text += '"' + broadlinkText(record.runs, capped, record.code->record.empty()) + '"';
        if (capped)
            out.notes.push_back(record.code->label +
                                ": a duration beyond 65535 ticks is written as 65535");
        if (open.size() == 1)
            flushWhenLarge(out.text, options);
    }
    out.text += "\n}\n";
    carriers.finish(out);
    return out;
}

} // namespace tavrel
