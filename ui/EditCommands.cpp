#include "ui/EditCommands.h"

#include "ui/DataArea.h"

namespace tavrel::ui {

LibraryRowsEdit::LibraryRowsEdit(const QString& text, LibraryDocument& document,
                                 RowsSnapshot before)
    : QUndoCommand(text)
    , document_(document)
    , before_(std::move(before))
    , after_(document.snapshot({before_.first, before_.records.size()}))
{
    setObsolete(after_ == before_); // nothing changed: no step to undo
}

void LibraryRowsEdit::undo()
{
    document_.restore(before_);
    done_ = false;
}

void LibraryRowsEdit::redo()
{
    if (!done_)
        document_.restore(after_);
    done_ = true;
}

namespace {

RowsSnapshot renamed(LibraryDocument& document, std::size_t row, std::string name)
{
    RowsSnapshot before = document.snapshot({row, 1});
    document.setName(row, std::move(name));
    return before;
}

} // namespace

RenameRow::RenameRow(LibraryDocument& document, std::size_t row, std::string name)
    : LibraryRowsEdit(QStringLiteral("Rename"), document, renamed(document, row, std::move(name)))
{
}

bool RenameRow::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const RenameRow*>(other);
    if (next->before_.first != before_.first)
        return false;
    after_ = next->after_;
    setObsolete(after_ == before_); // typed back to what it was
    return true;
}

DataAreaEdit::DataAreaEdit(const QString& text, DataArea& area, std::vector<QString> before)
    : QUndoCommand(text)
    , area_(area)
    , before_(std::move(before))
    , after_(area.texts()->all())
{
    setObsolete(after_ == before_);
}

void DataAreaEdit::undo()
{
    area_.texts()->setAll(before_);
    done_ = false;
}

void DataAreaEdit::redo()
{
    if (!done_)
        area_.texts()->setAll(after_);
    done_ = true;
}

void DataAreaEdit::setMerging(int row, int column)
{
    merging_ = true;
    row_ = row;
    column_ = column;
}

bool DataAreaEdit::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const DataAreaEdit*>(other);
    if (!next->merging_ || next->row_ != row_ || next->column_ != column_)
        return false;
    after_ = next->after_;
    setObsolete(after_ == before_);
    return true;
}

} // namespace tavrel::ui
