// The undoable edits of the main window, one command class per kind of edit. Each keeps the
// rows (or the data area's cells) as they stood before and after, so undo and redo bring back
// the exact bytes and names, and the unsaved-changes mark follows from the document itself.
// Every step says how much memory it holds, and the history keeps the newest steps within a
// budget.
#pragma once

#include "document/LibraryDocument.h"
#include "signal/SignalBlock.h"

#include <QString>
#include <QUndoCommand>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QUndoStack;

namespace tavrel::ui {

class DataArea;

// The most memory the undo history holds: the oldest steps go once the steps together hold
// more. Some thirty imports or pastes of a whole library, or some twenty thousand Converts.
inline constexpr std::size_t kUndoBudgetBytes = std::size_t{16} << 20;

// A step of the window's history: its memory, and its contents handed to a new step (the
// history drops its oldest steps by building itself again from the newer ones).
class WindowEdit : public QUndoCommand {
public:
    WindowEdit(const QString& text, QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent)
    {
    }
    virtual std::size_t footprint() const = 0;
    // A step that does what this one does, holding its contents (this one is left empty),
    // already done; a child of `parent` where one is given.
    virtual WindowEdit* handOver(QUndoCommand* parent) = 0;
};

// Rows of the edit library before and after a change; the change itself is run once, by the
// caller, before the command is pushed.
class LibraryRowsEdit : public WindowEdit {
public:
    LibraryRowsEdit(const QString& text, LibraryDocument& document, RowsSnapshot before);
    void undo() override;
    void redo() override;
    std::size_t footprint() const override;
    WindowEdit* handOver(QUndoCommand* parent) override;

protected:
    LibraryRowsEdit(const QString& text, LibraryDocument& document, RowsSnapshot before,
                    RowsSnapshot after, QUndoCommand* parent);

    LibraryDocument& document_;
    RowsSnapshot before_;
    RowsSnapshot after_;
    bool done_ = true; // the first redo (on push) finds the change already made
};

// A name typed into the edit grid. Keystrokes in one row merge into one step.
class RenameRow : public LibraryRowsEdit {
public:
    RenameRow(LibraryDocument& document, std::size_t row, std::string name);
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;
};

class PasteFromMaster : public LibraryRowsEdit {
public:
    using LibraryRowsEdit::LibraryRowsEdit;
};

class StoreDataArea : public LibraryRowsEdit {
public:
    using LibraryRowsEdit::LibraryRowsEdit;
};

class ImportCodes : public LibraryRowsEdit {
public:
    using LibraryRowsEdit::LibraryRowsEdit;
};

class ClearRows : public LibraryRowsEdit {
public:
    using LibraryRowsEdit::LibraryRowsEdit;
};

// A code learned from a receiver, with its name, into an edit row.
class LearnIntoRow : public LibraryRowsEdit {
public:
    using LibraryRowsEdit::LibraryRowsEdit;
};

// The data area's 256 cells as a step keeps them: a byte for each cell whose text is that
// byte's two hex digits as the data area shows them, up to the last cell that is not 00, and
// the text itself only for a cell typed or pasted otherwise. Some 100 bytes for a shown code,
// where the texts would take 20 KiB. Copies share the cells, which never change once taken.
class CellsSnapshot {
public:
    static CellsSnapshot of(const DataArea& area);
    void restore(DataArea& area) const;
    // What it holds beyond its own size, its share where several hold the same cells.
    std::size_t heapFootprint() const;
    // Holds the cells `other` holds, where the two are the same: a step that begins where the
    // one before it ended keeps those cells once.
    void share(const CellsSnapshot& other);
    friend bool operator==(const CellsSnapshot& a, const CellsSnapshot& b);

private:
    struct Cells {
        std::vector<std::uint8_t> bytes;                      // the cells after these are 00
        std::vector<std::pair<std::uint16_t, QString>> texts; // cell index, text
        bool operator==(const Cells&) const = default;
    };
    std::shared_ptr<const Cells> cells_; // none: every cell 00
};

// The data area's cells before and after a Convert, a paste or a typed cell.
class DataAreaEdit : public WindowEdit {
public:
    DataAreaEdit(const QString& text, DataArea& area, CellsSnapshot before);
    void undo() override;
    void redo() override;
    // Typing into one cell merges into one step.
    int id() const override { return merging_ ? 2 : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    void setMerging(int row, int column);
    // Begins from the cells `previous` ended with, where they are the same.
    void followOn(const DataAreaEdit& previous) { before_.share(previous.after_); }
    // Ends with the cells `earlier` ended with, where they are the same: a step that comes
    // back to cells a recent one held (Convert of the same text, a row shown again) keeps
    // them once.
    void endsAsEarlier(const DataAreaEdit& earlier) { after_.share(earlier.after_); }
    std::size_t footprint() const override;
    WindowEdit* handOver(QUndoCommand* parent) override;

private:
    DataAreaEdit(const QString& text, DataArea& area, CellsSnapshot before, CellsSnapshot after,
                 QUndoCommand* parent);

    DataArea& area_;
    CellsSnapshot before_;
    CellsSnapshot after_;
    bool done_ = true;
    bool merging_ = false;
    int row_ = -1;
    int column_ = -1;
};

// The memory the history's steps hold together.
std::size_t historyFootprint(const QUndoStack& stack);

// Pushes `edit` (already made), then drops the oldest steps while the history holds more than
// `budget` bytes, down to three quarters of it; the newest step always stays. Nothing is
// dropped while a macro is being built.
void pushEdit(QUndoStack& stack, QUndoCommand* edit, std::size_t budget = kUndoBudgetBytes);

} // namespace tavrel::ui
