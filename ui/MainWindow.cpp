#include "ui/MainWindow.h"

#include "formats/Import.h"
#include "formats/Registry.h"
#include "library/AtomicFile.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/Ansi.h"
#include "ui/DataArea.h"
#include "ui/EditCommands.h"
#include "ui/GraphWindow.h"
#include "ui/Layout.h"
#include "ui/LibraryModel.h"
#include "ui/Placement.h"
#include "ui/Services.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

using namespace layout;

// The label column ("IR# 0" ...) is the grid's row header, so a library grid's name column
// is the model's column 0.
constexpr int kNameColumn = 0;
constexpr std::size_t kExportChunk = 1 << 16;
constexpr int kNoteMs = 4000; // how long a note on what happened stays

const QString kAppTitle = QStringLiteral("Tavrel");
const QString kFileFilter = QStringLiteral("Ir Files (*.lir)");
// Open also lists every file, so a library saved without the extension can be found again.
const QString kOpenFilter = QStringLiteral("Ir Files (*.lir);;All files (*)");
const QString kImportTitle = QStringLiteral("Import Codes");
const QString kExportTitle = QStringLiteral("Export Codes");

// The readable formats' filters, and every file: the content decides how a file is read.
QString importFilter()
{
    QStringList filters;
    for (const std::string& filter : fileFilters(FormatUse::Import))
        filters << QString::fromStdString(filter);
    filters << QStringLiteral("All files (*)");
    return filters.join(QStringLiteral(";;"));
}
const QString kUnsavedQuestion =
    QStringLiteral("The edit library has changes that are not saved.\nSave them first?");
const QString kFileTitle = QStringLiteral("Load IR Data File");
const QString kSaveTitle = QStringLiteral("Save IR Data File");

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
    auto* grid = named(new StringGrid(new LibraryModel(library, editable), parent), objectName);
    grid->setGeometry(at);
    grid->verticalHeader()->setFixedWidth(kLabelColumnWidth);
    grid->verticalHeader()->setDefaultSectionSize(kLibraryRowHeight);
    grid->setColumnWidth(kNameColumn, kNameColumnWidth);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return grid;
}

} // namespace

MainWindow::MainWindow(UiServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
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
    prontoBox_ = named(new QPlainTextEdit(client), "prontoBox");
    prontoBox_->setGeometry(kProntoBoxRect);
    prontoBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    prontoBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    prontoBox_->setTabChangesFocus(true);
    QFont prontoFont(QStringLiteral("Courier New"));
    prontoFont.setPixelSize(kProntoFontPixels);
    prontoFont.setBold(true);
    // Codes are hex digits: the box needs no fallback faces for other scripts, which
    // fontconfig would otherwise sort every installed font to find.
    prontoFont.setStyleHint(QFont::Monospace, QFont::NoFontMerging);
    prontoBox_->setFont(prontoFont);

    convertButton_ = named(new QPushButton(QStringLiteral("Convert"), client), "convertButton");
    convertButton_->setGeometry(kConvertButtonRect);
    convertButton_->setAutoDefault(true); // Return and Enter press it, as Space does

    noteBar_ = named(new QLabel(client), "noteBar");
    noteBar_->setGeometry(kProntoCaptionRect);
    noteBar_->setAlignment(Qt::AlignCenter);
    noteBar_->setAutoFillBackground(true);
    noteBar_->setBackgroundRole(QPalette::ToolTipBase);
    noteBar_->setForegroundRole(QPalette::ToolTipText);
    noteBar_->hide();
    noteTimer_ = new QTimer(this);
    noteTimer_->setSingleShot(true);
    noteTimer_->setInterval(kNoteMs);
    connect(noteTimer_, &QTimer::timeout, noteBar_, &QWidget::hide);

    describe();

    // Typed names and cells become undoable steps; every step may change the title's mark.
    undoStack_ = new QUndoStack(this);
    static_cast<LibraryModel*>(editGrid_->model())
        ->setTypingHandler([this](std::size_t row, std::string name) {
            undoStack_->push(new RenameRow(edit_, row, std::move(name)));
        });
    dataArea_->texts()->setTypingHandler([this](int row, int column, const QString& text) {
        std::vector<QString> before = dataArea_->texts()->all();
        dataArea_->texts()->setText(row, column, text);
        auto* edit = new DataAreaEdit(QStringLiteral("Typing"), *dataArea_, std::move(before));
        edit->setMerging(row, column);
        undoStack_->push(edit);
    });
    connect(undoStack_, &QUndoStack::indexChanged, this, &MainWindow::showModified);

    setTabOrder(convertButton_, dataArea_);
    setTabOrder(dataArea_, prontoBox_);
    setTabOrder(prontoBox_, masterGrid_);
    setTabOrder(masterGrid_, editGrid_);

    connect(convertButton_, &QPushButton::clicked, this, &MainWindow::convertPronto);
    connect(editGrid_, &StringGrid::cellChosen, this, &MainWindow::showEditRecord);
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
        {masterCaption_, masterGrid_, "The names of the master library's 1024 codes", "Open"},
        {editCaption_, editGrid_, "The names of the edit library's 1024 codes; type over a name",
         "Open, Save, Save As, Paste from Master File, Paste From LIR Data Area, Graph, Import "
         "Codes and Export Codes"},
        {dataCaption_, dataArea_, "The 256 bytes of the code being worked on, in hex",
         "Graph, Copy as Text to Clipboard and Paste from Clipboard Text"},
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
    prontoBox_->setAccessibleName(prontoCaption_->text());
    prontoBox_->setAccessibleDescription(prontoCaption_->toolTip());
    convertButton_->setAccessibleName(QStringLiteral("Convert"));
    convertButton_->setAccessibleDescription(
        QStringLiteral("Turns the Pronto code into the data area's bytes"));
}

void MainWindow::buildMenus()
{
    struct Entry {
        const char* objectName; // nullptr: a separator
        const char* text;
        void (MainWindow::*command)();
        const char* keys = nullptr; // the shortcut, shown beside the entry
        bool windowWide = true;     // the shortcut works wherever the focus is in the window
    };
    auto build = [this](const char* objectName, std::initializer_list<Entry> entries) {
        auto* menu = named(new QMenu(this), objectName);
        for (const Entry& entry : entries) {
            if (entry.objectName == nullptr) {
                menu->addSeparator();
                continue;
            }
            QAction* action =
                named(menu->addAction(QString::fromUtf8(entry.text)), entry.objectName);
            connect(action, &QAction::triggered, this, entry.command);
            if (entry.keys != nullptr) {
                action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
                if (entry.windowWide)
                    addAction(action);
            }
        }
        return menu;
    };
    masterMenu_ =
        build("masterMenu", {{"openMaster", "Open", &MainWindow::openMaster, "Ctrl+Shift+O"}});
    editMenu_ =
        build("editMenu",
              {{"openEdit", "Open", &MainWindow::openEdit, "Ctrl+O"},
               {"saveEdit", "Save", &MainWindow::saveEdit, "Ctrl+S"},
               {"saveEditAs", "Save As", &MainWindow::saveEditAs, "Ctrl+Shift+S"},
               {nullptr, nullptr, nullptr},
               {"pasteFromMaster", "Paste from Master File", &MainWindow::pasteFromMaster},
               {"pasteFromDataArea", "Paste From LIR Data Area", &MainWindow::pasteFromDataArea},
               {nullptr, nullptr, nullptr},
               // The data area's Graph takes Ctrl+G for the window; one key, one action.
               {"showGraphFromEditGrid", "Graph", &MainWindow::showGraph, "Ctrl+G", false},
               {nullptr, nullptr, nullptr},
               {"importCodes", "Import Codes\u2026", &MainWindow::importCodes},
               {"exportCodes", "Export Codes\u2026", &MainWindow::exportCodes},
               {nullptr, nullptr, nullptr},
               {"newEdit", "New", &MainWindow::newEdit, "Ctrl+N"},
               // Delete clears a row only while the edit grid has the keyboard.
               {"clearRows", "Clear", &MainWindow::clearRows, "Delete", false}});
    editGrid_->addAction(findChild<QAction*>(QStringLiteral("clearRows")));
    findChild<QAction*>(QStringLiteral("clearRows"))->setShortcutContext(Qt::WidgetShortcut);
    dataMenu_ = build("dataMenu", {{"showGraph", "Graph", &MainWindow::showGraph, "Ctrl+G"},
                                   {"copyDataArea", "Copy as Text to Clipboard",
                                    &MainWindow::copyDataArea, "Ctrl+Shift+C"},
                                   {"pasteDataArea", "Paste from Clipboard Text",
                                    &MainWindow::pasteDataArea, "Ctrl+Shift+V"}});

    // Undo and Redo at the end of the edit grid's and the data area's menus.
    QAction* undo = named(undoStack_->createUndoAction(this), "undo");
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = named(undoStack_->createRedoAction(this), "redo");
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    addActions({undo, redo});
    for (QMenu* menu : {editMenu_, dataMenu_}) {
        menu->addSeparator();
        menu->addActions({undo, redo});
    }

    auto* convert = named(new QAction(QStringLiteral("Convert"), this), "convertShortcut");
    convert->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Return")), QKeySequence(QStringLiteral("Ctrl+Enter"))});
    connect(convert, &QAction::triggered, this, &MainWindow::convertPronto);
    addAction(convert);

    const std::pair<StringGrid*, QMenu*> menus[] = {
        {masterGrid_, masterMenu_}, {editGrid_, editMenu_}, {dataArea_, dataMenu_}};
    for (const auto& entry : menus) {
        StringGrid* grid = entry.first;
        QMenu* menu = entry.second;
        connect(grid, &QWidget::customContextMenuRequested, menu,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }
}

void MainWindow::setGraphWindow(GraphWindow* graphWindow)
{
    if (graphWindow_)
        disconnect(graphWindow_, nullptr, dataArea_, nullptr);
    graphWindow_ = graphWindow;
    if (graphWindow_ != nullptr)
        connect(graphWindow_, &GraphWindow::elementLocated, dataArea_, &DataArea::selectCell);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        prepareFirstShow();
    }
}

void MainWindow::prepareFirstShow()
{
    prontoBox_->clear();
    scrollBox_->verticalScrollBar()->setValue(0);
    convertButton_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (settleUnsavedChanges())
        event->accept();
    else
        event->ignore();
}

// Runs `change` on the data area and makes it one undoable step called `text`.
void MainWindow::changeDataArea(const QString& text, const std::function<void()>& change)
{
    std::vector<QString> before = dataArea_->texts()->all();
    change();
    undoStack_->push(new DataAreaEdit(text, *dataArea_, std::move(before)));
}

void MainWindow::convertPronto()
{
    const auto code = convertProntoCode(tokenizerText(prontoBox_->toPlainText()));
    if (!code) {
        services_.message(
            this, kAppTitle,
            QString::fromLatin1(kInvalidProntoMessage.data(), kInvalidProntoMessage.size()));
        return;
    }
    changeDataArea(QStringLiteral("Convert"), [&] { dataArea_->showBytes(code->block); });
    if (code->cut())
        services_.message(this, kAppTitle,
                          QStringLiteral("This code is too long for one block: %1 of its %2 "
                                         "pairs were kept.")
                              .arg(code->pairsKept)
                              .arg(code->pairs));
}

bool MainWindow::loadLibrary(LibraryDocument& library, const QString& fileName)
{
    if (auto error = library.open(toPath(fileName))) {
        showFileError(QStringLiteral("open"), *error);
        return false;
    }
    rememberFolderOf(fileName);
    return true;
}

void MainWindow::rememberFolderOf(const QString& fileName, FileTask task)
{
    lastFolder_ = QFileInfo(fileName).absolutePath();
    folders_[static_cast<std::size_t>(task)] = lastFolder_;
}

// Where a dialog opens: the folder its own task last used, else that of the library last
// opened or saved.
QString MainWindow::folderFor(FileTask task) const
{
    const QString& own = folders_[static_cast<std::size_t>(task)];
    return own.isEmpty() ? lastFolder_ : own;
}

QString MainWindow::askLibraryToOpen()
{
    return services_.openFileName(this, kFileTitle, kOpenFilter, folderFor(FileTask::Open));
}

bool MainWindow::openMasterFile(const QString& fileName)
{
    if (!loadLibrary(master_, fileName))
        return false;
    masterCaption_->setText(QStringLiteral("Master File: ") + fromPath(masterFileName()));
    return true;
}

bool MainWindow::openEditFile(const QString& fileName)
{
    if (!loadLibrary(edit_, fileName))
        return false;
    undoStack_->clear(); // the steps were of another library
    showEditFileName();
    showModified();
    return true;
}

void MainWindow::openMaster()
{
    if (const QString fileName = askLibraryToOpen(); !fileName.isEmpty())
        openMasterFile(fileName);
}

void MainWindow::openEdit()
{
    if (!settleUnsavedChanges())
        return;
    if (const QString fileName = askLibraryToOpen(); !fileName.isEmpty())
        openEditFile(fileName);
}

void MainWindow::newEdit()
{
    if (!settleUnsavedChanges())
        return;
    edit_.clearAll();
    undoStack_->clear();
    editCaption_->setText(QStringLiteral("Edit File"));
    showModified();
}

bool MainWindow::saveEditLibrary(const std::string& path)
{
    if (auto error = edit_.saveAs(path)) {
        showFileError(QStringLiteral("save"), *error);
        return false;
    }
    rememberFolderOf(fromPath(path), FileTask::Save);
    showModified();
    showNote(QStringLiteral("Saved to %1").arg(fromPath(path)));
    return true;
}

void MainWindow::showEditFileName()
{
    editCaption_->setText(QStringLiteral("Edit File: ") + fromPath(editFileName()));
}

// The title says when a save would change the edit library's file.
void MainWindow::showModified()
{
    const bool modified = hasUnsavedChanges();
    setWindowTitle(modified ? kAppTitle + QStringLiteral(" *") : kAppTitle);
}

bool MainWindow::settleUnsavedChanges()
{
    if (!hasUnsavedChanges())
        return true;
    switch (services_.askToSave(this, kAppTitle, kUnsavedQuestion)) {
    case SaveChoice::Save:
        return saveEditLibraryToItsFile();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool MainWindow::saveEditLibraryToItsFile()
{
    return editFileName().empty() ? saveEditLibraryAs() : saveEditLibrary(editFileName());
}

void MainWindow::saveEdit()
{
    saveEditLibraryToItsFile();
}

bool MainWindow::saveEditLibraryAs()
{
    const QString fileName = services_.saveFileName(
        this, {kSaveTitle,
               kFileFilter,
               folderFor(FileTask::Save),
               editFileName().empty() ? QString() : QFileInfo(fromPath(editFileName())).fileName(),
               {}});
    if (fileName.isEmpty() || !saveEditLibrary(toPath(fileName)))
        return false;
    showEditFileName();
    return true;
}

void MainWindow::saveEditAs()
{
    saveEditLibraryAs();
}

void MainWindow::showFileError(const QString& what, const FileError& error)
{
    services_.message(this, kAppTitle,
                      QStringLiteral("Could not %1 \"%2\": %3.")
                          .arg(what, fromPath(error.path), QString::fromLocal8Bit(error.reason)));
}

// A line over the Pronto caption for a few seconds: what happened, with nothing to click.
void MainWindow::showNote(const QString& text)
{
    noteBar_->setText(text);
    noteBar_->raise();
    noteBar_->show();
    noteTimer_->start();
}

std::size_t MainWindow::currentEditRow() const
{
    return static_cast<std::size_t>(editGrid_->currentRow());
}

void MainWindow::pasteFromMaster()
{
    const auto [top, bottom] = masterGrid_->selectedRows();
    const std::size_t dest = currentEditRow();
    const std::size_t count = static_cast<std::size_t>(bottom - top + 1);
    RowsSnapshot before = edit_.snapshot({dest, std::min(count, kRecordCount - dest)});
    edit_.pasteFromMaster(master_.library(), static_cast<std::size_t>(top),
                          static_cast<std::size_t>(bottom), dest);
    undoStack_->push(
        new PasteFromMaster(QStringLiteral("Paste from Master File"), edit_, std::move(before)));
}

void MainWindow::pasteFromDataArea()
{
    const std::size_t row = currentEditRow();
    RowsSnapshot before = edit_.snapshot({row, 1});
    edit_.putBlock(row, readRecordBytes(dataArea_->cells()));
    undoStack_->push(
        new StoreDataArea(QStringLiteral("Paste From LIR Data Area"), edit_, std::move(before)));
}

void MainWindow::clearRows()
{
    const std::size_t row = currentEditRow();
    RowsSnapshot before = edit_.snapshot({row, 1});
    edit_.clearRows({row, 1});
    undoStack_->push(new ClearRows(QStringLiteral("Clear"), edit_, std::move(before)));
}

void MainWindow::showEditRecord()
{
    dataArea_->showBytes(edit_.record(currentEditRow()));
}

void MainWindow::showGraph()
{
    if (graphWindow_ == nullptr)
        return;
    if (graphWindow_->isVisible())
        graphWindow_->raise(); // it may be behind; a window being shown comes up on top
    else
        graphWindow_->show();
    if (!graphWindow_->isActiveWindow()) // asking again costs a round trip to the X server
        graphWindow_->activateWindow();
    graphWindow_->showGraph(dataArea_->cells());
}

void MainWindow::copyDataArea()
{
    services_.setClipboardText(fromAnsi(toClipboardText(dataArea_->cells())));
}

void MainWindow::pasteDataArea()
{
    const QString text = services_.clipboardText().value_or(QString());
    changeDataArea(QStringLiteral("Paste from Clipboard Text"),
                   [&] { dataArea_->showCells(cellsFromClipboardText(tokenizerText(text))); });
}

void MainWindow::importCodes()
{
    const QString fileName =
        services_.openFileName(this, kImportTitle, importFilter(), folderFor(FileTask::Import));
    if (fileName.isEmpty())
        return;
    const ImportResult result = readCodesFile(toPath(fileName));
    if (result.fileError) {
        showFileError(QStringLiteral("import"), {toPath(fileName), *result.fileError});
        return;
    }
    rememberFolderOf(fileName, FileTask::Import);
    const std::size_t at = currentEditRow();
    const std::size_t span = std::min(result.codes.size(), kRecordCount - at);
    bool emptyRowsOnly = false;
    std::size_t occupied = 0;
    for (std::size_t row = at; row < at + span; ++row)
        occupied += edit_.isEmptyRow(row) ? 0 : 1;
    if (occupied > 0) {
        const int answer =
            services_.choose(this, kAppTitle,
                             QStringLiteral("%1 of rows %2 to %3 already hold a code or a name.")
                                 .arg(occupied)
                                 .arg(at)
                                 .arg(at + span - 1),
                             {QStringLiteral("Overwrite"), QStringLiteral("Fill empty rows only"),
                              QStringLiteral("Cancel")});
        if (answer == 2)
            return;
        emptyRowsOnly = answer == 1;
    }
    RowsSnapshot before = edit_.snapshot({at, kRecordCount - at});
    const PlacedRows placed = edit_.placeCodes(at, result.codes, emptyRowsOnly);
    before.records.resize(placed.span);
    before.names.resize(placed.span);
    undoStack_->push(new ImportCodes(QStringLiteral("Import Codes"), edit_, std::move(before)));
    services_.message(this, kAppTitle, QString::fromStdString(importSummary(result, placed)));
}

void MainWindow::exportCodes()
{
    QStringList filters;
    QStringList suffixes;
    for (const Format* format : formatsFor(FormatUse::Export)) {
        filters << QString::fromStdString(fileFilter(*format));
        const std::string_view pattern = format->patterns.empty() ? "" : format->patterns.front();
        suffixes << QString::fromUtf8(pattern.substr(std::min<std::size_t>(2, pattern.size())));
    }
    QString filter;
    const QString fileName =
        services_.saveFileName(this,
                               {kExportTitle, filters.join(QStringLiteral(";;")),
                                folderFor(FileTask::Export), exportName_, suffixes},
                               &filter);
    if (fileName.isEmpty())
        return;
    const Format* format = formatOfFilter(filter.toStdString(), FormatUse::Export);
    if (format == nullptr) {
        showFileError(QStringLiteral("export to"),
                      {toPath(fileName), "no format was chosen (" + filter.toStdString() + ")"});
        return;
    }
    const std::string text = format->write(edit_.library(), edit_.recordNames());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto error = writeFileAtomically(toPath(fileName), {bytes, text.size()}, kExportChunk)) {
        showFileError(QStringLiteral("export to"), *error);
        return;
    }
    rememberFolderOf(fileName, FileTask::Export);
    exportName_ = QFileInfo(fileName).fileName();
    showNote(QStringLiteral("Exported to %1").arg(fileName));
}

} // namespace tavrel::ui
