// One main window and its graph window for each test, with their own fake services and
// temporary folder, and the moves a user makes: clicking cells, opening menus, picking
// entries by name, typing.
#pragma once

#include "FakeServices.h"
#include "TempDir.h"
#include "ui/StringGrid.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace tavrel::test {

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        form1 = std::make_unique<ui::TForm1>(services);
        form2 = new ui::TForm2(*form1, form1.get());
        form1->setGraphWindow(form2);
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    }

    void TearDown() override
    {
        for (QMenu* menu : form1->findChildren<QMenu*>())
            menu->close();
        form1.reset();
    }

    void trigger(const char* actionName)
    {
        auto* action = form1->findChild<QAction*>(QString::fromLatin1(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }

    QPoint cellCenter(ui::StringGrid* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }

    void clickCell(ui::StringGrid* grid, int row, int column = 0)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(grid, row, column));
    }

    // A right press through the window, as the window system delivers it, so the context
    // menu request arrives as it does for a user.
    void rightClickCell(ui::StringGrid* grid, int row, int column = 0)
    {
        const QPoint inViewport = cellCenter(grid, row, column);
        const QPoint inWindow = grid->viewport()->mapTo(form1.get(), inViewport);
        QTest::mouseClick(form1->windowHandle(), Qt::RightButton, {}, inWindow);
    }

    // The grid's cell editor while it is open, else nullptr (a closed one may linger hidden).
    QLineEdit* openEditor(ui::StringGrid* grid)
    {
        for (auto* editor : grid->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    QString cell(ui::StringGrid* grid, int row, int column = 0)
    {
        return grid->texts()->text(row, column);
    }

    QStringList dataRow(int row)
    {
        QStringList texts;
        for (int c = 0; c < 16; ++c)
            texts << cell(form1->StringGrid1, row, c);
        return texts;
    }

    QString path(const std::string& name) { return QString::fromStdString(dir.file(name)); }

    FakeServices services;
    TempDir dir;
    std::unique_ptr<ui::TForm1> form1;
    ui::TForm2* form2 = nullptr; // owned by form1
};

} // namespace tavrel::test
