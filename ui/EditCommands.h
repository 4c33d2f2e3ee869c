// The undoable edits of the main window, one command class per kind of edit. Each keeps the
// rows (or the data area's cells) as they stood before and after, so undo and redo bring back
// the exact bytes and names, and the unsaved-changes mark follows from the document itself.
#pragma once

#include "document/LibraryDocument.h"

#include <QString>
#include <QUndoCommand>

#include <vector>

namespace tavrel::ui {

class DataArea;

// Rows of the edit library before and after a change; the change itself is run once, by the
// caller, before the command is pushed.
class LibraryRowsEdit : public QUndoCommand {
public:
    LibraryRowsEdit(const QString& text, LibraryDocument& document, RowsSnapshot before);
    void undo() override;
    void redo() override;

protected:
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

// The data area's 256 cell texts before and after a Convert, a paste or a typed cell.
class DataAreaEdit : public QUndoCommand {
public:
    DataAreaEdit(const QString& text, DataArea& area, std::vector<QString> before);
    void undo() override;
    void redo() override;
    // Typing into one cell merges into one step.
    int id() const override { return merging_ ? 2 : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    void setMerging(int row, int column);

private:
    DataArea& area_;
    std::vector<QString> before_; // the cells' texts as shown, row by row
    std::vector<QString> after_;
    bool done_ = true;
    bool merging_ = false;
    int row_ = -1;
    int column_ = -1;
};

} // namespace tavrel::ui
