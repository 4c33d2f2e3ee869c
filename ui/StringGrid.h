// A grid of cell texts, free or over a document, behaving as the user expects of
// Tavrel's grids: a right press opens the menu without moving the current cell, a press on
// the current cell opens its editor, and one cellChosen notice for every left press on a cell
// and every keyboard move of the current cell.
#pragma once

#include <QAbstractTableModel>
#include <QFocusFrame>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

namespace tavrel::ui {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TextGridModel(int rows, int columns, bool editable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QString& text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Rewrites many cells with one change notice; `texts` is row-major from (0, 0).
    void setAll(const std::vector<QString>& texts);
    const std::vector<QString>& all() const { return texts_; }
    // Where a cell typed by the user goes instead of straight into the texts (an undoable
    // edit); it is expected to call setText.
    void setTypingHandler(std::function<void(int row, int column, const QString& text)> handler)
    {
        typed_ = std::move(handler);
    }

private:
    std::size_t offset(int row, int column) const; // where a cell's text lives in texts_

    int rows_;
    int columns_;
    bool editable_;
    std::vector<QString> texts_;
    std::function<void(int, int, const QString&)> typed_;
};

// Cell editing where the cell's text follows every keystroke, as the grid's texts are the
// state: a command run while an editor is open sees what is typed, and a cell rewritten by a
// command shows its new text in the open editor. Escape brings back the text from before.
class LiveEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Puts the model's text back into the open editor if `index` is the cell it edits.
    void refreshEditor(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editing_;
    mutable QString original_;
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    // Takes `model` over; a grid of free texts has a TextGridModel, a library grid a model
    // over its document.
    // `labelWidth`: the row labels' fixed width; 0 for a grid without row labels.
    StringGrid(QAbstractItemModel* model, QWidget* parent, int labelWidth = 0);

    // The free cell texts, or null for a grid over a document.
    TextGridModel* texts() const { return qobject_cast<TextGridModel*>(model_); }
    // Moves the current cell from code: collapses the selection, closes an open editor and
    // scrolls the cell into view, without a cellChosen notice. Does nothing if already there.
    void setCurrentCell(int row, int column);
    // First and last rows of the selected block; the current row when nothing is selected.
    std::pair<int, int> selectedRows() const;
    int currentRow() const;
    using QTableView::edit; // opens a cell's editor from code

signals:
    void cellChosen();
    // A key typed on a cell opened its editor with that key: typing replaces the cell's text.
    void typingReplaces(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void pressOnCell(QMouseEvent* event, bool passToView);
    bool editable(const QModelIndex& index) const;

    QAbstractItemModel* model_;
    LiveEditDelegate* delegate_;
    bool quiet_ = false; // current-cell moves that must not send cellChosen
    QPointer<QFocusFrame> focusFrame_;
};

} // namespace tavrel::ui
