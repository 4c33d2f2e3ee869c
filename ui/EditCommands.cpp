#include "ui/EditCommands.h"

#include "ui/DataArea.h"

#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace tavrel::ui {

namespace {

// How many of the newest steps a data-area step looks back over for cells it can share.
constexpr int kStepsLookedBack = 8;

std::size_t snapshotFootprint(const RowsSnapshot& rows)
{
    std::size_t bytes = rows.records.capacity() * sizeof(LibraryRecord);
    for (const std::string& name : rows.names)
        bytes += sizeof(std::string) + (name.capacity() > 15 ? name.capacity() + 1 : 0);
    return bytes;
}

// What a command of Qt's own (a macro's parent) holds with its children.
std::size_t commandFootprint(const QUndoCommand& command)
{
    if (const auto* edit = dynamic_cast<const WindowEdit*>(&command))
        return edit->footprint();
    std::size_t bytes = sizeof(QUndoCommand) + static_cast<std::size_t>(command.text().size()) * 2;
    for (int i = 0; i < command.childCount(); ++i)
        bytes += commandFootprint(*command.child(i));
    return bytes;
}

// A command that does what `command` does, holding its contents, under `parent`.
QUndoCommand* handedOver(QUndoCommand& command, QUndoCommand* parent)
{
    if (auto* edit = dynamic_cast<WindowEdit*>(&command))
        return edit->handOver(parent);
    auto* copy = new QUndoCommand(command.text(), parent);
    for (int i = 0; i < command.childCount(); ++i)
        handedOver(const_cast<QUndoCommand&>(*command.child(i)), copy);
    return copy;
}

} // namespace

LibraryRowsEdit::LibraryRowsEdit(const QString& text, LibraryDocument& document,
                                 RowsSnapshot before)
    : WindowEdit(text)
    , document_(document)
    , before_(std::move(before))
    , after_(document.snapshot({before_.first, before_.records.size()}))
{
    setObsolete(after_ == before_); // nothing changed: no step to undo
}

LibraryRowsEdit::LibraryRowsEdit(const QString& text, LibraryDocument& document,
                                 RowsSnapshot before, RowsSnapshot after, QUndoCommand* parent)
    : WindowEdit(text, parent)
    , document_(document)
    , before_(std::move(before))
    , after_(std::move(after))
{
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

std::size_t LibraryRowsEdit::footprint() const
{
    return sizeof(*this) + snapshotFootprint(before_) + snapshotFootprint(after_);
}

WindowEdit* LibraryRowsEdit::handOver(QUndoCommand* parent)
{
    return new LibraryRowsEdit(text(), document_, std::move(before_), std::move(after_), parent);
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

CellsSnapshot CellsSnapshot::of(const DataArea& area)
{
    auto cells = std::make_shared<Cells>();
    const std::vector<QString>& texts = area.texts()->all();
    SignalBlock bytes{};
    std::size_t length = 0;
    for (std::size_t i = 0; i < texts.size() && i < kBlockSize; ++i) {
        if (const auto byte = DataArea::byteOfText(texts[i])) {
            bytes[i] = *byte;
            length = *byte != 0 ? i + 1 : length;
        } else {
            cells->texts.emplace_back(static_cast<std::uint16_t>(i), texts[i]);
        }
    }
    cells->bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    CellsSnapshot snapshot;
    snapshot.cells_ = std::move(cells);
    return snapshot;
}

void CellsSnapshot::restore(DataArea& area) const
{
    std::vector<QString> texts(kBlockSize, DataArea::textOfByte(0));
    if (cells_ != nullptr) {
        for (std::size_t i = 0; i < cells_->bytes.size(); ++i)
            texts[i] = DataArea::textOfByte(cells_->bytes[i]);
        for (const auto& [at, text] : cells_->texts)
            texts[at] = text;
    }
    area.texts()->setAll(texts);
}

std::size_t CellsSnapshot::heapFootprint() const
{
    if (cells_ == nullptr)
        return 0;
    // The shared block with its count, the bytes and the texts.
    std::size_t bytes = 16 + sizeof(Cells) + cells_->bytes.capacity() +
                        cells_->texts.capacity() * sizeof(cells_->texts.front());
    for (const auto& [at, text] : cells_->texts)
        bytes += 32 + static_cast<std::size_t>(text.capacity()) * 2;
    return bytes / static_cast<std::size_t>(std::max(1L, cells_.use_count()));
}

void CellsSnapshot::share(const CellsSnapshot& other)
{
    if (cells_ != other.cells_ && *this == other)
        cells_ = other.cells_;
}

bool operator==(const CellsSnapshot& a, const CellsSnapshot& b)
{
    static const CellsSnapshot::Cells kNone;
    return a.cells_ == b.cells_ || (a.cells_ ? *a.cells_ : kNone) == (b.cells_ ? *b.cells_ : kNone);
}

DataAreaEdit::DataAreaEdit(const QString& text, DataArea& area, CellsSnapshot before)
    : WindowEdit(text)
    , area_(area)
    , before_(std::move(before))
    , after_(CellsSnapshot::of(area))
{
    setObsolete(after_ == before_);
}

DataAreaEdit::DataAreaEdit(const QString& text, DataArea& area, CellsSnapshot before,
                           CellsSnapshot after, QUndoCommand* parent)
    : WindowEdit(text, parent)
    , area_(area)
    , before_(std::move(before))
    , after_(std::move(after))
{
}

void DataAreaEdit::undo()
{
    before_.restore(area_);
    done_ = false;
}

void DataAreaEdit::redo()
{
    if (!done_)
        after_.restore(area_);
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

std::size_t DataAreaEdit::footprint() const
{
    return sizeof(*this) + static_cast<std::size_t>(text().size()) * 2 + before_.heapFootprint() +
           after_.heapFootprint();
}

WindowEdit* DataAreaEdit::handOver(QUndoCommand* parent)
{
    auto* edit = new DataAreaEdit(text(), area_, std::move(before_), std::move(after_), parent);
    if (merging_)
        edit->setMerging(row_, column_);
    return edit;
}

std::size_t historyFootprint(const QUndoStack& stack)
{
    std::size_t bytes = 0;
    for (int i = 0; i < stack.count(); ++i)
        bytes += commandFootprint(*stack.command(i));
    return bytes;
}

void pushEdit(QUndoStack& stack, QUndoCommand* edit, std::size_t budget)
{
    if (auto* next = dynamic_cast<DataAreaEdit*>(edit); next != nullptr && stack.index() > 0) {
        if (const auto* previous =
                dynamic_cast<const DataAreaEdit*>(stack.command(stack.index() - 1)))
            next->followOn(*previous);
        // The cells it ends with, where one of the last few steps ended so too.
        for (int i = stack.index() - 1; i >= std::max(0, stack.index() - kStepsLookedBack); --i)
            if (const auto* earlier = dynamic_cast<const DataAreaEdit*>(stack.command(i)))
                next->endsAsEarlier(*earlier);
    }
    stack.push(edit);
    // While a macro is open its steps go into it, and the history cannot be built anew.
    if (!stack.canUndo())
        return;
    std::vector<std::size_t> sizes;
    std::size_t total = 0;
    for (int i = 0; i < stack.count(); ++i)
        total += sizes.emplace_back(commandFootprint(*stack.command(i)));
    if (total <= budget)
        return;
    // Keep the newest steps that fit in three quarters of the budget, so the history is not
    // built anew at every push once full.
    std::size_t kept = 0;
    int first = stack.count();
    while (first > 0 && (first == stack.count() ||
                         kept + sizes[static_cast<std::size_t>(first - 1)] <= budget / 4 * 3))
        kept += sizes[static_cast<std::size_t>(--first)];
    // A push has just dropped every undone step: all that are left are done.
    std::vector<std::unique_ptr<QUndoCommand>> newer;
    for (int i = first; i < stack.count(); ++i)
        newer.emplace_back(handedOver(const_cast<QUndoCommand&>(*stack.command(i)), nullptr));
    stack.clear();
    for (auto& command : newer) {
        // Already done: the first redo of a pushed step finds the change made. A step handed
        // over never merges with the one pushed before it.
        stack.push(command.release());
    }
}

} // namespace tavrel::ui
