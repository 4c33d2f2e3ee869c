// One main window and its graph window for each test, with their own fake services and
// temporary folder, and the moves a user makes: clicking cells, opening menus, picking
// entries by name, typing. Controls are found by their object names, which name their roles
// (editGrid, prontoBox, saveEditAs ...).
#pragma once

#include "FakeServices.h"
#include "TempDir.h"
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/MainWindow.h"
#include "ui/StringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::test {

// A control's name in a message: a button's text, else its object name.
inline std::string controlName(const QWidget* widget)
{
    if (widget == nullptr)
        return "(none)";
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().remove('&').toStdString();
    return widget->objectName().toStdString();
}

// Tab from the dialog's focus goes round its controls in the order they are laid out (top to
// bottom and, on one line, left to right) and from the last back to the first; every control
// the keyboard can take is on the round, and Shift+Tab goes it backwards.
inline void expectTabRoundFollowsLayout(QWidget& dialog)
{
    QWidget* first = dialog.focusWidget();
    ASSERT_NE(first, nullptr);
    std::vector<QWidget*> visited{first};
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        if (std::find(visited.begin(), visited.end(), dialog.focusWidget()) != visited.end())
            break; // round again
        visited.push_back(dialog.focusWidget());
    }
    EXPECT_GE(visited.size(), 2U);
    EXPECT_EQ(dialog.focusWidget(), first)
        << "after " << controlName(visited.back()) << " came " << controlName(dialog.focusWidget());
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->isVisibleTo(&dialog) && control->isEnabled() &&
            (control->focusPolicy() & Qt::TabFocus) && control->focusProxy() == nullptr) {
            EXPECT_NE(std::find(visited.begin(), visited.end(), control), visited.end())
                << control->metaObject()->className() << " " << controlName(control)
                << " is never reached by Tab";
        }
    }
    for (std::size_t i = visited.size(); i-- > 0;) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(dialog.focusWidget(), visited[i]) << "Shift+Tab to " << controlName(visited[i]);
    }
    for (std::size_t i = 1; i < visited.size(); ++i) {
        const QRect a(visited[i - 1]->mapTo(&dialog, QPoint(0, 0)), visited[i - 1]->size());
        const QRect b(visited[i]->mapTo(&dialog, QPoint(0, 0)), visited[i]->size());
        const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
        EXPECT_TRUE(sameLine ? b.left() >= a.right() : b.top() >= a.bottom())
            << controlName(visited[i - 1]) << " then " << controlName(visited[i]);
    }
}

class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow = std::make_unique<ui::MainWindow>(services);
        graphWindow = new ui::GraphWindow(mainWindow.get());
        mainWindow->setGraphWindow(graphWindow);
        mainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    }

    void TearDown() override
    {
        for (QMenu* menu : mainWindow->findChildren<QMenu*>())
            menu->close();
        mainWindow.reset();
    }

    // A control of the main window by its object name; a missing one fails the test.
    template <typename Widget>
    Widget* control(const char* objectName) const
    {
        auto* found = mainWindow->findChild<Widget*>(QString::fromLatin1(objectName),
                                                     Qt::FindChildrenRecursively);
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    ui::DataArea* dataArea() const { return &mainWindow->dataArea(); }
    ui::StringGrid* masterGrid() const { return control<ui::StringGrid>("masterGrid"); }
    ui::StringGrid* editGrid() const { return control<ui::StringGrid>("editGrid"); }
    // The Pronto box, made as its first use makes it.
    QPlainTextEdit* prontoBox() const { return &mainWindow->prontoBox(); }
    QPushButton* convertButton() const { return control<QPushButton>("convertButton"); }
    QLabel* captionBar(const char* objectName) const { return control<QLabel>(objectName); }
    // A menu of the main window, made as the first right-click makes them.
    QMenu* menu(const char* objectName) const
    {
        mainWindow->contextMenus();
        return control<QMenu>(objectName);
    }
    ui::GraphImage* graphImage() const
    {
        return graphWindow->findChild<ui::GraphImage*>(QStringLiteral("graphImage"));
    }
    QMenu* zoomMenu() const { return graphWindow->findChild<QMenu*>(QStringLiteral("zoomMenu")); }

    // An action by its name; the "Copy as" entries are made with the menus, as a user reaches
    // them only through the data area's menu.
    QAction* action(const char* actionName) const
    {
        if (QString::fromLatin1(actionName).startsWith(QStringLiteral("copyAs")))
            mainWindow->contextMenus();
        return control<QAction>(actionName);
    }

    void trigger(const char* actionName)
    {
        QAction* found = action(actionName);
        ASSERT_NE(found, nullptr) << actionName;
        found->trigger();
    }

    QPoint cellCenter(ui::StringGrid* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }

    void clickCell(ui::StringGrid* grid, int row, int column = 0,
                   Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          cellCenter(grid, row, column));
    }

    // A right press through the window, as the window system delivers it, so the context
    // menu request arrives as it does for a user.
    void rightClickCell(ui::StringGrid* grid, int row, int column = 0)
    {
        const QPoint inViewport = cellCenter(grid, row, column);
        const QPoint inWindow = grid->viewport()->mapTo(mainWindow.get(), inViewport);
        QTest::mouseClick(mainWindow->windowHandle(), Qt::RightButton, {}, inWindow);
    }

    // The grid's cell editor while it is open, else nullptr (a closed one may linger hidden).
    QLineEdit* openEditor(ui::StringGrid* grid)
    {
        for (auto* editor : grid->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // A cell's text as the grid shows it.
    QString cell(ui::StringGrid* grid, int row, int column = 0)
    {
        return grid->model()->index(row, column).data(Qt::EditRole).toString();
    }

    // A name typed into the edit grid, as its editor commits each keystroke.
    void typeName(int row, const QString& name)
    {
        editGrid()->model()->setData(editGrid()->model()->index(row, 0), name, Qt::EditRole);
    }

    // Edit record `row` with every byte `value`, as a stored block would make it.
    void fillEditRecord(std::size_t row, std::uint8_t value)
    {
        std::array<std::uint8_t, kBlockSize> bytes;
        bytes.fill(value);
        mainWindow->editDocument().putBlock(row, bytes);
    }

    QStringList dataRow(int row)
    {
        QStringList texts;
        for (int c = 0; c < 16; ++c)
            texts << cell(dataArea(), row, c);
        return texts;
    }

    QString path(const std::string& name) { return QString::fromStdString(dir.file(name)); }

    // A screen's scale is fixed when the application starts: unless `flag` is set in the
    // environment, runs the current test again in a process of its own on a 1366 x 768 screen
    // at scale 2 (683 x 384 in the windows' pixels), expects it to pass, and returns true (the
    // test then ends); returns false in that process, where the test goes on.
    bool rerunOnSmallScreen(const char* flag)
    {
        if (qEnvironmentVariableIsSet(flag))
            return false;
        const std::string config = dir.file("small-screen.json");
        std::ofstream(config) << R"({"screens": [{"name": "small", "x": 0, "y": 0,
            "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM",
                           "offscreen:configfile=" + QString::fromStdString(config));
        environment.insert("QT_SCALE_FACTOR", "2");
        environment.insert(flag, "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        EXPECT_TRUE(child.waitForFinished(60000));
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
        return true;
    }

    FakeServices services;
    TempDir dir;
    std::unique_ptr<ui::MainWindow> mainWindow;
    ui::GraphWindow* graphWindow = nullptr; // owned by the main window
};

} // namespace tavrel::test
