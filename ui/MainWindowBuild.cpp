// Building the main window: its controls where the layout puts them, their names and
// descriptions, the menus with their shortcuts, and the undo stack the edits go through.
#include "formats/Registry.h"
#include "ui/DataArea.h"
#include "ui/EditCommands.h"
#include "ui/FindField.h"
#include "ui/Layout.h"
#include "ui/LibraryModel.h"
#include "ui/MainWindow.h"
#include "ui/Placement.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <tuple>

namespace tavrel::ui {

namespace {

using namespace layout;

// The label column ("IR# 0" ...) is the grid's row header, so a library grid's name column
// is the model's column 0.
constexpr int kNameColumn = 0;

// Every control is named for its role (editGrid, saveEditAs ...): tests, the benchmark and
// accessibility tools find it by that name.
template <typename Widget>
Widget* named(Widget* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

QLabel* captionBar(const char* objectName, const QString& text, const QRect& at, QWidget* parent)
{
    auto* bar = named(new QLabel(text, parent), objectName);
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setAlignment(Qt::AlignCenter);
    bar->setGeometry(at);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

StringGrid* libraryGrid(const char* objectName, LibraryDocument& library, bool editable,
                        const QRect& at, QWidget* parent)
{
    auto* grid = named(
        new StringGrid(new LibraryModel(library, editable), parent, kLabelColumnWidth), objectName);
    grid->setGeometry(at);
    grid->verticalHeader()->setDefaultSectionSize(kLibraryRowHeight);
    grid->setColumnWidth(kNameColumn, kNameColumnWidth);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return grid;
}

// Stands where the Pronto box goes until the box is first used, drawn as the empty box
// without the keyboard is drawn: its frame round a field of the text colour's background. A
// start then makes no text editor (its document, layout and cursor, some 0.6 MiB of code and
// memory the first picture does without). The first focus (Tab, a click), press, context menu
// or drag makes the box, which takes the event on.
class BoxStandIn : public QFrame {
public:
    BoxStandIn(QWidget* parent, const QRect& at, std::function<QPlainTextEdit&()> make)
        : QFrame(parent)
        , make_(std::move(make))
    {
        setObjectName(QStringLiteral("prontoBoxStandIn"));
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); // as a text box's
        setGeometry(at);
        setFocusPolicy(Qt::StrongFocus);
        setAcceptDrops(true);
        auto* field = new QWidget(this);
        field->setGeometry(contentsRect());
        field->setAutoFillBackground(true);
        field->setBackgroundRole(QPalette::Base);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            box().setFocus(static_cast<QFocusEvent*>(event)->reason());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* press = static_cast<QMouseEvent*>(event);
            QPlainTextEdit& editor = box();
            editor.setFocus(Qt::MouseFocusReason);
            QMouseEvent forwarded(press->type(),
                                  editor.viewport()->mapFromGlobal(press->globalPosition()),
                                  press->scenePosition(), press->globalPosition(), press->button(),
                                  press->buttons(), press->modifiers());
            QCoreApplication::sendEvent(editor.viewport(), &forwarded);
            return true;
        }
        case QEvent::ContextMenu: {
            auto* request = static_cast<QContextMenuEvent*>(event);
            QPlainTextEdit& editor = box();
            QContextMenuEvent forwarded(request->reason(),
                                        editor.viewport()->mapFromGlobal(request->globalPos()),
                                        request->globalPos(), request->modifiers());
            QCoreApplication::sendEvent(editor.viewport(), &forwarded);
            return true;
        }
        case QEvent::DragEnter:
            QCoreApplication::sendEvent(box().viewport(), event);
            return true;
        default:
            return QFrame::event(event);
        }
    }

private:
    // The box, in this stand-in's place; the stand-in goes once the event is done.
    QPlainTextEdit& box() { return make_(); }

    std::function<QPlainTextEdit&()> make_;
};

} // namespace

MainWindow::MainWindow(UiServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , files_(services, this)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(kAppTitle);
    buildControls();
    buildMenus();
    resize(kMainWidth, kMainHeight);
    new FramePlacer(*this, QSize(kMainWidth, kMainHeight));
}

MainWindow::~MainWindow()
{
    // The grids' models and the undo steps refer to the documents, which are members and so
    // go before the window's children would: the children go first.
    delete scrollBox_;
    delete undoStack_;
}

void MainWindow::buildControls()
{
    scrollBox_ = named(new QScrollArea(this), "scrollBox");
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scrollBox_);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    scrollBox_->setWidgetResizable(true);
    auto* client = new QWidget;
    // The scroll bars appear once the window is smaller than the controls' extent.
    client->setMinimumSize(kConvertButtonRect.right() + 1, kProntoBoxRect.bottom() + 1);
    scrollBox_->setWidget(client);

    masterCaption_ =
        captionBar("masterCaption", QStringLiteral("Master File"), kMasterCaptionRect, client);
    editCaption_ = captionBar("editCaption", QStringLiteral("Edit File"), kEditCaptionRect, client);
    masterGrid_ = libraryGrid("masterGrid", master_, false, kMasterGridRect, client);
    masterGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    editGrid_ = libraryGrid("editGrid", edit_, true, kEditGridRect, client);
    editGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    editGrid_->verticalHeader()->resizeSection(kShortEditRow, kShortEditRowHeight);

    dataCaption_ =
        captionBar("dataCaption", QStringLiteral("LIR Data Area"), kDataCaptionRect, client);
    dataArea_ = named(new DataArea(client), "dataArea");
    dataArea_->setGeometry(kDataAreaRect);

    prontoCaption_ =
        captionBar("prontoCaption", QStringLiteral("Pronto Data Area"), kProntoCaptionRect, client);
    prontoStandIn_ =
        new BoxStandIn(client, kProntoBoxRect, [this]() -> QPlainTextEdit& { return prontoBox(); });

    convertButton_ = named(new QPushButton(QStringLiteral("Convert"), client), "convertButton");
    convertButton_->setGeometry(kConvertButtonRect);
    convertButton_->setAutoDefault(true); // Return and Enter press it, as Space does

    noteBar_ = named(new QLabel(client), "noteBar");
    noteBar_->setGeometry(kProntoCaptionRect);
    noteBar_->setAlignment(Qt::AlignCenter);
    noteBar_->setWordWrap(true);
    noteBar_->setAutoFillBackground(true);
    noteBar_->setBackgroundRole(QPalette::ToolTipBase);
    noteBar_->setForegroundRole(QPalette::ToolTipText);
    noteBar_->hide();
    for (StringGrid* grid : {masterGrid_, editGrid_}) {
        grid->viewport()->setAcceptDrops(true);
        grid->viewport()->installEventFilter(this);
    }
    noteTimer_ = new QTimer(this);
    noteTimer_->setSingleShot(true);
    connect(noteTimer_, &QTimer::timeout, noteBar_, &QWidget::hide);

    describe();

    // Typed names and cells become undoable steps; every step may change the title's mark.
    undoStack_ = new QUndoStack(this);
    static_cast<LibraryModel*>(editGrid_->model())
        ->setTypingHandler([this](std::size_t row, std::string name) {
            pushEdit(*undoStack_, new RenameRow(edit_, row, std::move(name)));
        });
    dataArea_->texts()->setTypingHandler([this](int row, int column, const QString& text) {
        CellsSnapshot before = CellsSnapshot::of(*dataArea_);
        dataArea_->texts()->setText(row, column, text);
        auto* edit = new DataAreaEdit(QStringLiteral("Typing"), *dataArea_, std::move(before));
        edit->setMerging(row, column);
        pushEdit(*undoStack_, edit);
    });
    connect(undoStack_, &QUndoStack::indexChanged, this, &MainWindow::showModified);

    setTabOrder(convertButton_, dataArea_);
    setTabOrder(dataArea_, prontoStandIn_);
    setTabOrder(prontoStandIn_, masterGrid_);
    setTabOrder(masterGrid_, editGrid_);

    connect(convertButton_, &QPushButton::clicked, this, &MainWindow::convertPronto);
    connect(editGrid_, &StringGrid::cellChosen, this, &MainWindow::showEditRecord);
    // Typing on a grid starts over the name or the cell: the note says so, and how to go back.
    connect(editGrid_, &StringGrid::typingReplaces, this, [this](int row, int) {
        showNote(QStringLiteral("Typing replaces the name of row %1: Escape brings it back, F2 "
                                "or Enter edits it instead")
                     .arg(row));
    });
    connect(dataArea_, &StringGrid::typingReplaces, this, [this](int row, int column) {
        showNote(QStringLiteral("Typing replaces cell %1 (row %2, column %3): Escape brings it "
                                "back, F2 or Enter edits it instead")
                     .arg(row * 16 + column)
                     .arg(row)
                     .arg(column));
    });
    // A control reached from the keyboard (a shortcut, the find field) is scrolled into view
    // where the window is smaller than its controls, as Tab already does.
    // Not when the window itself gets the keyboard back (it starts where the user left it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if (before != nullptr && now != nullptr && scrollBox_->widget()->isAncestorOf(now) &&
            QGuiApplication::mouseButtons() == Qt::NoButton)
            scrollBox_->ensureWidgetVisible(now, 8, 8);
    });
    // The data area shows a row until it is changed otherwise; it follows that row's changes.
    connect(dataArea_->model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!showingRow_)
            shownRow_.reset();
    });
    connect(editGrid_->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& top, const QModelIndex& bottom) {
                followEditRows({static_cast<std::size_t>(top.row()),
                                static_cast<std::size_t>(bottom.row() - top.row() + 1)});
            });
}

QPlainTextEdit& MainWindow::prontoBox()
{
    if (prontoBox_ != nullptr)
        return *prontoBox_;
    QWidget* client = prontoStandIn_->parentWidget();
    prontoBox_ = named(new QPlainTextEdit(client), "prontoBox");
    prontoBox_->setGeometry(kProntoBoxRect);
    prontoBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    prontoBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    prontoBox_->setTabChangesFocus(true);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(kProntoFontPixels);
    font.setBold(true);
    // Codes are hex digits: the box needs no fallback faces for other scripts, which
    // fontconfig would otherwise sort every installed font to find.
    font.setStyleHint(QFont::Monospace, QFont::NoFontMerging);
    prontoBox_->setFont(font);
    prontoBox_->setAccessibleName(prontoStandIn_->accessibleName());
    prontoBox_->setAccessibleDescription(prontoStandIn_->accessibleDescription());
    // The stand-in's place in the keyboard's order, and on the screen.
    setTabOrder(prontoStandIn_, prontoBox_);
    prontoBox_->stackUnder(prontoStandIn_);
    prontoBox_->show();
    prontoStandIn_->hide();
    prontoStandIn_->setFocusPolicy(Qt::NoFocus);
    prontoStandIn_->deleteLater();
    return *prontoBox_;
}

// Names and descriptions for screen readers, and the tooltips that say the menus are there.
void MainWindow::describe()
{
    const struct {
        QLabel* bar;
        QWidget* control;
        const char* description;
        const char* menu; // what a right-click offers
    } parts[] = {
        {masterCaption_, masterGrid_, "The names of the master library's 1024 codes",
         "Open, Find and Send to Transmitter"},
        {editCaption_, editGrid_, "The names of the edit library's 1024 codes; type over a name",
         "Open, Save, Save As, Paste from Master File, Paste From LIR Data Area, Graph, Learn, "
         "Send to Transmitter, Import Codes, Export Codes, New, Clear, Find, Undo and Redo"},
        {dataCaption_, dataArea_, "The 256 bytes of the code being worked on, in hex",
         "Graph, Copy as Text to Clipboard, Paste from Clipboard Text, Learn, Send to "
         "Transmitter, Undo and Redo"},
    };
    for (const auto& part : parts) {
        const QString hint =
            QStringLiteral("Right-click for %1 (or Shift+F10)").arg(QString::fromLatin1(part.menu));
        part.bar->setToolTip(hint);
        part.control->setAccessibleName(part.bar->text());
        part.control->setAccessibleDescription(QString::fromLatin1(part.description) +
                                               QStringLiteral(". ") + hint);
    }
    prontoCaption_->setToolTip(
        QStringLiteral("Type or paste a Pronto learned code, then Convert (Ctrl+Return)"));
    prontoStandIn_->setAccessibleName(prontoCaption_->text());
    prontoStandIn_->setAccessibleDescription(prontoCaption_->toolTip());
    convertButton_->setAccessibleName(QStringLiteral("Convert"));
    convertButton_->setAccessibleDescription(
        QStringLiteral("Turns the Pronto code into the data area's bytes"));
}

// The commands and their shortcuts exist from the start; the menus that list them are made
// at the first right-click (most sessions open few of them, and a menu is some code and memory
// the first paint does without).
void MainWindow::buildMenus()
{
    struct Entry {
        const char* objectName; // nullptr: a separator
        const char* text;
        void (MainWindow::*command)();
        const char* keys = nullptr; // the shortcut, shown beside the entry
        bool windowWide = true;     // the shortcut works wherever the focus is in the window
    };
    auto build = [this](std::initializer_list<Entry> entries) {
        std::vector<QAction*> menu;
        for (const Entry& entry : entries) {
            if (entry.objectName == nullptr) {
                menu.push_back(nullptr);
                continue;
            }
            QAction* action =
                named(new QAction(QString::fromUtf8(entry.text), this), entry.objectName);
            connect(action, &QAction::triggered, this, entry.command);
            if (entry.keys != nullptr) {
                action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
                if (entry.windowWide)
                    addAction(action);
            }
            menu.push_back(action);
        }
        return menu;
    };
    // Every entry has an underlined access letter and a shortcut, so each command can be
    // reached without the mouse.
    menuEntries_[kMasterMenu] =
        build({{"openMaster", "&Open", &MainWindow::openMaster, "Ctrl+Shift+O"},
               {nullptr, nullptr, nullptr},
               {"findInMaster", "&Find\u2026", &MainWindow::findInMaster, "Ctrl+F", false},
               {nullptr, nullptr, nullptr},
               {"sendFromMaster", "Send to &Transmitter\u2026", &MainWindow::sendFromMaster,
                "Ctrl+T", false}});
    menuEntries_[kEditMenu] = build(
        {{"openEdit", "&Open", &MainWindow::openEdit, "Ctrl+O"},
         {"saveEdit", "&Save", &MainWindow::saveEdit, "Ctrl+S"},
         {"saveEditAs", "Save &As", &MainWindow::saveEditAs, "Ctrl+Shift+S"},
         {nullptr, nullptr, nullptr},
         {"pasteFromMaster", "Paste from &Master File", &MainWindow::pasteFromMaster, "Ctrl+M"},
         {"pasteFromDataArea", "Paste From LIR &Data Area", &MainWindow::pasteFromDataArea,
          "Ctrl+D"},
         {nullptr, nullptr, nullptr},
         // The data area's Graph takes Ctrl+G for the window; one key, one action.
         {"showGraphFromEditGrid", "&Graph", &MainWindow::showGraph, "Ctrl+G", false},
         {nullptr, nullptr, nullptr},
         // Ctrl+L and Ctrl+T act on the edit row while the edit grid has the keyboard.
         {"learnIntoEditRow", "&Learn\u2026", &MainWindow::learnIntoEditRow, "Ctrl+L", false},
         {"sendFromEditGrid", "Send to &Transmitter\u2026", &MainWindow::sendFromEditGrid, "Ctrl+T",
          false},
         {nullptr, nullptr, nullptr},
         {"importCodes", "&Import Codes\u2026", &MainWindow::importCodes, "Ctrl+I"},
         {"exportCodes", "&Export Codes\u2026", &MainWindow::exportCodes, "Ctrl+E"},
         {nullptr, nullptr, nullptr},
         {"newEdit", "&New", &MainWindow::newEdit, "Ctrl+N"},
         // Delete clears a row only while the edit grid has the keyboard.
         {"clearRows", "&Clear", &MainWindow::clearRows, "Delete", false},
         // Ctrl+F anywhere in the window: the master grid when it has the keyboard, else
         // the edit grid.
         {"findInEdit", "&Find\u2026", &MainWindow::findInFocusedLibrary, "Ctrl+F"}});
    QAction* clear = findChild<QAction*>(QStringLiteral("clearRows"));
    clear->setShortcutContext(Qt::WidgetShortcut);
    editGrid_->addAction(clear);
    menuEntries_[kDataMenu] = build(
        {{"showGraph", "&Graph", &MainWindow::showGraph, "Ctrl+G"},
         {"copyDataArea", "&Copy as Text to Clipboard", &MainWindow::copyDataArea, "Ctrl+Shift+C"},
         {"pasteDataArea", "&Paste from Clipboard Text", &MainWindow::pasteDataArea,
          "Ctrl+Shift+V"},
         {nullptr, nullptr, nullptr},
         {"newCodeFromProtocol", "&New Code from Protocol\u2026", &MainWindow::newCodeFromProtocol,
          "Ctrl+Shift+N"},
         {"learnCode", "&Learn\u2026", &MainWindow::learnCode, "Ctrl+L"},
         {"sendCode", "Send to &Transmitter\u2026", &MainWindow::sendCode, "Ctrl+T"}});

    // F3 and Shift+F3 go on finding wherever the keyboard is.
    for (const auto& [name, keys, slot] :
         {std::tuple{"findNext", "F3", &MainWindow::findNext},
          std::tuple{"findPrevious", "Shift+F3", &MainWindow::findPrevious}}) {
        auto* action = named(new QAction(this), name);
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    }

    // Undo and Redo at the end of the edit grid's and the data area's menus.
    QAction* undo = named(undoStack_->createUndoAction(this, QStringLiteral("&Undo")), "undo");
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = named(undoStack_->createRedoAction(this, QStringLiteral("&Redo")), "redo");
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    addActions({undo, redo});
    for (const int menu : {kEditMenu, kDataMenu})
        menuEntries_[menu].insert(menuEntries_[menu].end(), {nullptr, undo, redo});

    auto* convert = named(new QAction(QStringLiteral("Convert"), this), "convertShortcut");
    convert->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Return")), QKeySequence(QStringLiteral("Ctrl+Enter"))});
    connect(convert, &QAction::triggered, this, &MainWindow::convertPronto);
    addAction(convert);

    for (StringGrid* grid : {masterGrid_, editGrid_, static_cast<StringGrid*>(dataArea_)})
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            contextMenus()[grid == masterGrid_ ? kMasterMenu
                           : grid == editGrid_ ? kEditMenu
                                               : kDataMenu]
                ->popup(grid->viewport()->mapToGlobal(at));
        });
}

std::array<QMenu*, 3> MainWindow::contextMenus()
{
    if (menus_[0] != nullptr)
        return menus_;
    const char* const names[] = {"masterMenu", "editMenu", "dataMenu"};
    for (int i = 0; i < 3; ++i) {
        menus_[i] = named(new QMenu(this), names[i]);
        for (QAction* action : menuEntries_[i]) {
            if (action == nullptr)
                menus_[i]->addSeparator();
            else
                menus_[i]->addAction(action);
        }
    }

    // "Copy as" each format that has a text for one code, as the format table lists them.
    QMenu* dataMenu = menus_[kDataMenu];
    auto* copyAs = named(new QMenu(QStringLiteral("Copy &as"), dataMenu), "copyAsMenu");
    for (const Format* format : formatsFor(FormatUse::Export)) {
        if (format->copyAs.empty())
            continue;
        const QString label =
            QString::fromUtf8(format->copyAs.data(), static_cast<qsizetype>(format->copyAs.size()));
        QString id =
            QString::fromLatin1(format->id.data(), static_cast<qsizetype>(format->id.size()));
        id[0] = id[0].toUpper();
        QAction* action = copyAs->addAction(QLatin1Char('&') + label);
        action->setObjectName(QStringLiteral("copyAs") + id);
        connect(action, &QAction::triggered, this, [this, format] { copyDataAreaAs(*format); });
    }
    dataMenu->insertMenu(findChild<QAction*>(QStringLiteral("pasteDataArea")), copyAs);
    return menus_;
}

} // namespace tavrel::ui
