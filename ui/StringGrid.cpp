#include "ui/StringGrid.h"

#include <QFocusFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <limits>

namespace tavrel::ui {

namespace {

// The row labels' column. Once the window has fixed its width, the header need not measure
// its labels for a size hint: Qt would lay out the text of some two hundred of them at
// every layout of the grid, only to be held to the fixed width anyway.
class RowLabels : public QHeaderView {
public:
    explicit RowLabels(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }

    QSize sizeHint() const override
    {
        if (minimumWidth() == maximumWidth())
            return {maximumWidth(), defaultSectionSize()};
        return QHeaderView::sizeHint();
    }
};

} // namespace

TextGridModel::TextGridModel(int rows, int columns, bool editable, QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(rows)
    , columns_(columns)
    , editable_(editable)
    , texts_(static_cast<std::size_t>(rows * columns))
{
}

int TextGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TextGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (typed_)
        typed_(index.row(), index.column(), value.toString());
    else
        setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

std::size_t TextGridModel::offset(int row, int column) const
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
}

const QString& TextGridModel::text(int row, int column) const
{
    return texts_[offset(row, column)];
}

void TextGridModel::setText(int row, int column, const QString& text)
{
    texts_[offset(row, column)] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TextGridModel::setAll(const std::vector<QString>& texts)
{
    std::copy_n(texts.begin(), std::min(texts.size(), texts_.size()), texts_.begin());
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole, Qt::EditRole});
}

QWidget* LiveEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setMaxLength(std::numeric_limits<int>::max()); // a cell holds any length
        editor_ = line;
        editing_ = index;
        original_ = index.data(Qt::EditRole).toString();
        auto* self = const_cast<LiveEditDelegate*>(this);
        connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
    }
    return editor;
}

void LiveEditDelegate::refreshEditor(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!editor_ || !editing_.isValid())
        return;
    const int row = editing_.row();
    const int column = editing_.column();
    if (row < topLeft.row() || row > bottomRight.row() || column < topLeft.column() ||
        column > bottomRight.column())
        return;
    auto* line = qobject_cast<QLineEdit*>(editor_.data());
    const QString text = editing_.data(Qt::EditRole).toString();
    if (line && line->text() != text)
        line->setText(text);
}

bool LiveEditDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && object == editor_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (auto* line = qobject_cast<QLineEdit*>(editor_.data())) {
            line->setText(original_);
            emit commitData(line);
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

StringGrid::StringGrid(QAbstractItemModel* model, QWidget* parent, int labelWidth)
    : QTableView(parent)
    , model_(model)
    , delegate_(new LiveEditDelegate(this))
{
    model_->setParent(this);
    auto* labels = new RowLabels(this);
    // Fixed, or hidden, before the model comes: a header measures some two hundred of its
    // labels for the width it would like (a sixth of a start's instructions), a hidden one
    // nothing.
    if (labelWidth > 0)
        labels->setFixedWidth(labelWidth);
    else
        labels->hide();
    setVerticalHeader(labels);
    horizontalHeader()->hide();
    setModel(model_);
    setItemDelegate(delegate_);
    connect(model_, &QAbstractItemModel::dataChanged, delegate_, &LiveEditDelegate::refreshEditor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt raises rows to the header's minimum section size; the grids use smaller ones.
    verticalHeader()->setMinimumSectionSize(1);
    setTabKeyNavigation(false); // Tab leaves the grid for the next control
    setEditTriggers(editable(model_->index(0, 0))
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // A grid starts with its first cell current, as if the user had never moved.
    const QScopedValueRollback hush(quiet_, true);
    selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::ClearAndSelect);
}

void StringGrid::setCurrentCell(int row, int column)
{
    const QModelIndex target = model_->index(row, column);
    if (!target.isValid() || target == currentIndex())
        return;
    {
        const QScopedValueRollback hush(quiet_, true);
        setCurrentIndex(target);
    }
    scrollTo(target);
}

std::pair<int, int> StringGrid::selectedRows() const
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return {currentRow(), currentRow()};
    int top = selection.first().top();
    int bottom = selection.first().bottom();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    return {top, bottom};
}

bool StringGrid::editable(const QModelIndex& index) const
{
    return (model_->flags(index) & Qt::ItemIsEditable) != 0;
}

int StringGrid::currentRow() const
{
    return std::max(currentIndex().row(), 0);
}

void StringGrid::pressOnCell(QMouseEvent* event, bool passToView)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool pressOnCurrent =
        index.isValid() && index == currentIndex() && state() != EditingState;
    if (passToView) {
        const QScopedValueRollback hush(quiet_, true);
        QTableView::mousePressEvent(event);
    }
    if (!index.isValid())
        return;
    if (pressOnCurrent && editable(index))
        edit(index);
    emit cellChosen();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the current cell; a right press just opens the menu.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    pressOnCell(event, true);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    if (event->button() == Qt::LeftButton)
        pressOnCell(event, false);
    event->accept();
}

// A frame in the highlight colour shows which grid has the keyboard (the application's style
// draws it); a widget of its own, so the grid's painting costs nothing more.
void StringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (!focusFrame_)
        focusFrame_ = new QFocusFrame(this);
    focusFrame_->setWidget(this);
    focusFrame_->show();
}

void StringGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (focusFrame_)
        focusFrame_->hide();
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 opens the grid's menu at the current cell, as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit customContextMenuRequested(visualRect(currentIndex()).center());
        event->accept();
        return;
    }
    // Enter opens the current cell's editor, as F2 does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && editable(currentIndex())) {
        edit(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && trigger == AnyKeyPressed)
        emit typingReplaces(index.row(), index.column());
    return opened;
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!quiet_ && current.isValid())
        emit cellChosen();
}

} // namespace tavrel::ui
