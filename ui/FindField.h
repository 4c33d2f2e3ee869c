// Find by name: a small field over a library grid's caption bar. Typing moves to the first row
// from the current one whose name holds the text (in any letter case), F3 and Shift+F3 to the
// next and the previous such row, Escape closes it and gives the keyboard back to the grid.
#pragma once

#include <QLineEdit>
#include <QPointer>

class QLabel;

namespace tavrel::ui {

class StringGrid;

class FindField : public QLineEdit {
    Q_OBJECT
public:
    explicit FindField(QWidget* parent);

    // Shows the field over `bar` to search the names of `grid` (column 0 of its model).
    void open(StringGrid* grid, QLabel* bar);
    // The next (+1) or previous (-1) match after the current row; false when there is none.
    bool findNext(int step);
    StringGrid* grid() const { return grid_; }

signals:
    // The grid's current row moved to a match, as a keyboard move would.
    void rowFound(tavrel::ui::StringGrid* grid, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool search(int from, int step);
    void showFound(bool found);

    QPointer<StringGrid> grid_;
};

} // namespace tavrel::ui
