#include "ui/FindField.h"

#include "ui/StringGrid.h"

#include <QKeyEvent>
#include <QLabel>

namespace tavrel::ui {

FindField::FindField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("findField"));
    setPlaceholderText(QStringLiteral("Find a name (F3 next, Shift+F3 previous, Esc closes)"));
    setAccessibleName(QStringLiteral("Find a name"));
    hide();
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (grid_)
            showFound(text().isEmpty() || search(grid_->currentRow(), 1));
    });
}

void FindField::open(StringGrid* grid, QLabel* bar)
{
    // The clear button's picture comes from the style, which loads image plugins and looks up
    // the time zone for it: left until the field is first wanted, not paid for at start-up.
    if (!isClearButtonEnabled())
        setClearButtonEnabled(true);
    grid_ = grid;
    setGeometry(bar->geometry());
    raise();
    show();
    selectAll();
    setFocus(Qt::ShortcutFocusReason);
}

bool FindField::findNext(int step)
{
    if (!grid_ || text().isEmpty())
        return false;
    const bool found = search(grid_->currentRow() + step, step);
    showFound(found);
    return found;
}

// Rows from `from` on in the direction of `step`, round past either end once.
bool FindField::search(int from, int step)
{
    const QAbstractItemModel* model = grid_->model();
    const int rows = model->rowCount();
    for (int n = 0; n < rows; ++n) {
        const int row = ((from + step * n) % rows + rows) % rows;
        if (model->index(row, 0)
                .data(Qt::EditRole)
                .toString()
                .contains(text(), Qt::CaseInsensitive)) {
            grid_->setCurrentCell(row, 0);
            emit rowFound(grid_, row);
            return true;
        }
    }
    return false;
}

// A text nothing holds turns the field's background the colour of a warning.
void FindField::showFound(bool found)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base,
                     found ? QPalette().color(QPalette::Base) : QColor(0xFF, 0xD0, 0xD0));
    setPalette(colours);
}

void FindField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        if (grid_)
            grid_->setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        findNext(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace tavrel::ui
