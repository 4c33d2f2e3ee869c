// The protocol table: every protocol Tavrel renders and decodes, as data. Each is a block of a
// text file under protocols/table/ (compiled into the program, so nothing is read from disk):
//
//   [NEC1]
//   aliases = NEC
//   irp = {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)[...]
//   apart = how it is told from its neighbours
//   prefer-over = NEC2
//   hide-default = S
//   decode-as = Sharp (the protocol a decode of this one is named as)
//
// `#` lines are comments. The files are split into entries on first use; an entry's IRP is
// parsed the first time it is asked for, so start-up does not grow with the table.
#pragma once

#include "protocols/irp/Irp.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::protocols {

// One file of the table as compiled in: its name ("core.irp") and its text.
struct TableFile {
    std::string_view name;
    std::string_view text;
};
// The files of protocols/table/, in the order of their names.
std::span<const TableFile> tableFiles();

class TableEntry {
public:
    std::string name;                     // "NEC1"
    std::vector<std::string> aliases;     // "NEC"
    std::string irp;                      // as written
    std::string apart;                    // free text for help
    std::vector<std::string> preferOver;  // names of the protocols this one wins over
    std::vector<std::string> hideDefault; // parameters a decode leaves out at their default
    // Where set, the protocol this entry's decodes are named as (one half of Sharp's frame
    // alone is a Sharp code).
    std::string decodeAs;
    std::string file;     // "core.irp"
    std::size_t line = 0; // of the block's [name]

    TableEntry();
    TableEntry(TableEntry&&) noexcept;
    TableEntry& operator=(TableEntry&&) noexcept;
    ~TableEntry();

    // The parsed IRP (parsed on the first call, from any thread), or null where it does not
    // parse; then parseError() says where and why.
    const irp::Protocol* protocol() const;
    std::string parseError() const;
    // Whether `name` is this entry's name or one of its aliases, regardless of case.
    bool answersTo(std::string_view name) const;

private:
    struct Lazy;
    std::unique_ptr<Lazy> lazy_;
};

// The table's text read into entries, and a line for each mistake in it ("core.irp: line 7:
// a key outside a block"); a block with a mistake is left out.
struct TableRead {
    std::vector<TableEntry> entries;
    std::vector<std::string> errors;
};
TableRead readTable(std::span<const TableFile> files);

// Every entry of the compiled-in table, in table order (read once, on the first call).
std::span<const TableEntry> protocolTable();
// The mistakes the compiled-in table holds (none in a sound build; its tests check).
std::span<const std::string> protocolTableErrors();
// The entry whose name or alias is `name`, regardless of case; null where none is.
const TableEntry* findTableProtocol(std::string_view name);

// Whether two names are the same regardless of case (ASCII).
bool sameName(std::string_view a, std::string_view b);

} // namespace tavrel::protocols
