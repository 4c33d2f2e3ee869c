#include "ui/MainWindow.h"

#include "formats/Import.h"
#include "formats/Registry.h"
#include "library/AtomicFile.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/Ansi.h"
#include "ui/DataArea.h"
#include "ui/GraphWindow.h"
#include "ui/Layout.h"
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
#include <QVBoxLayout>

namespace tavrel::ui {

namespace {

using namespace layout;

// The label column ("IR# 0" ...) is the grid's row header, so a library grid's name column
// is the model's column 0.
constexpr int kNameColumn = 0;
constexpr int kLibraryRows = static_cast<int>(kRecordCount);
constexpr std::size_t kExportChunk = 1 << 16;

const QString kAppTitle = QStringLiteral("Tavrel");
const QString kFileFilter = QStringLiteral("Ir Files (*.lir)");
// Open also lists every file, so a library saved without the extension can be found again.
const QString kOpenFilter = QStringLiteral("Ir Files (*.lir);;All files (*)");
const QString kImportTitle = QStringLiteral("Import Codes");
const QString kImportFilter =
    QStringLiteral("Pronto lists (*.txt);;LIRC remotes (*.conf *.lircd.conf);;All files (*)");
const QString kExportTitle = QStringLiteral("Export Codes");
const QString kExportProntoFilter = QStringLiteral("Pronto list (*.txt)");
const QString kExportLircFilter = QStringLiteral("LIRC remote (*.conf)");
const QString kUnsavedQuestion =
    QStringLiteral("The edit library has changes that are not saved.\nSave them first?");
const QString kFileTitle = QStringLiteral("Load IR Data File");

// Every control keeps the name the window's designer gave it, so the old description of the
// window still finds it (docs/DESIGNER-NAMES.md).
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

StringGrid* libraryGrid(const char* objectName, bool editable, const QRect& at, QWidget* parent)
{
    auto* grid =
        named(new StringGrid(new TextGridModel(kLibraryRows, 1, editable), parent), objectName);
    grid->setGeometry(at);
    grid->verticalHeader()->setFixedWidth(kLabelColumnWidth);
    grid->verticalHeader()->setDefaultSectionSize(kLibraryRowHeight);
    grid->setColumnWidth(kNameColumn, kNameColumnWidth);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->texts()->setRowLabels(QStringLiteral("IR# "));
    return grid;
}

} // namespace

MainWindow::MainWindow(UiServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kAppTitle);
    buildControls();
    buildMenus();
    resize(kMainWidth, kMainHeight);
    new FramePlacer(*this, QSize(kMainWidth, kMainHeight));
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    scrollBox_ = named(new QScrollArea(this), "ScrollBox");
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
        captionBar("Panel1", QStringLiteral("Master File"), kMasterCaptionRect, client);
    editCaption_ = captionBar("Panel2", QStringLiteral("Edit File"), kEditCaptionRect, client);
    masterGrid_ = libraryGrid("StringGrid2", false, kMasterGridRect, client);
    masterGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    editGrid_ = libraryGrid("StringGrid3", true, kEditGridRect, client);
    editGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    editGrid_->verticalHeader()->resizeSection(kShortEditRow, kShortEditRowHeight);

    dataCaption_ = captionBar("Panel3", QStringLiteral("LIR Data Area"), kDataCaptionRect, client);
    dataArea_ = named(new DataArea(client), "StringGrid1");
    dataArea_->setGeometry(kDataAreaRect);

    prontoCaption_ =
        captionBar("Panel4", QStringLiteral("Pronto Data Area"), kProntoCaptionRect, client);
    prontoBox_ = named(new QPlainTextEdit(client), "Memo1");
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

    convertButton_ = named(new QPushButton(QStringLiteral("Convert"), client), "Button1");
    convertButton_->setGeometry(kConvertButtonRect);
    convertButton_->setAutoDefault(true); // Return and Enter press it, as Space does

    describe();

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
    masterMenu_ = build("PopupMenu1", {{"Open1", "Open", &MainWindow::openMaster, "Ctrl+Shift+O"}});
    editMenu_ =
        build("PopupMenu2",
              {{"MenuItem1", "Open", &MainWindow::openEdit, "Ctrl+O"},
               {"MenuItem2", "Save", &MainWindow::saveEdit, "Ctrl+S"},
               {"MenuItem3", "Save As", &MainWindow::saveEditAs, "Ctrl+Shift+S"},
               {nullptr, nullptr, nullptr},
               {"MenuItem5", "Paste from Master File", &MainWindow::pasteFromMaster},
               {"PasteFromDataEdit1", "Paste From LIR Data Area", &MainWindow::storeDataArea},
               {nullptr, nullptr, nullptr},
               // The data area's Graph takes Ctrl+G for the window; one key, one action.
               {"Graph2", "Graph", &MainWindow::showGraph, "Ctrl+G", false},
               {nullptr, nullptr, nullptr},
               {"ImportCodes", "Import Codes\u2026", &MainWindow::importCodes},
               {"ExportCodes", "Export Codes\u2026", &MainWindow::exportCodes}});
    dataMenu_ = build("PopupMenu3", {{"Graph1", "Graph", &MainWindow::showGraph, "Ctrl+G"},
                                     {"CopytoClipboard1", "Copy as Text to Clipboard",
                                      &MainWindow::copyDataArea, "Ctrl+Shift+C"},
                                     {"PastefromClipboard1", "Paste from Clipboard Text",
                                      &MainWindow::pasteDataArea, "Ctrl+Shift+V"}});

    auto* convert = named(new QAction(QStringLiteral("Convert"), this), "ConvertShortcut");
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

void MainWindow::convertPronto()
{
    const auto code = convertProntoCode(tokenizerText(prontoBox_->toPlainText()));
    if (!code) {
        services_.message(
            this, kAppTitle,
            QString::fromLatin1(kInvalidProntoMessage.data(), kInvalidProntoMessage.size()));
        return;
    }
    dataArea_->showBytes(code->block);
    if (code->cut())
        services_.message(this, kAppTitle,
                          QStringLiteral("This code is too long for one block: %1 of its %2 "
                                         "pairs were kept.")
                              .arg(code->pairsKept)
                              .arg(code->pairs));
}

bool MainWindow::loadLibrary(CodeLibrary& library, StringGrid* grid, const QString& fileName)
{
    if (auto error = loadFile(library, toPath(fileName))) {
        showFileError(QStringLiteral("open"), *error);
        return false;
    }
    std::vector<QString> names;
    names.reserve(kRecordCount);
    for (std::size_t i = 0; i < kRecordCount; ++i)
        names.push_back(fromAnsi(recordNameView(library, i)));
    grid->texts()->setColumn(kNameColumn, names);
    rememberFolderOf(fileName);
    return true;
}

void MainWindow::rememberFolderOf(const QString& fileName)
{
    lastFolder_ = QFileInfo(fileName).absolutePath();
}

QString MainWindow::askLibraryToOpen()
{
    return services_.openFileName(this, kFileTitle, kOpenFilter, lastFolder_);
}

bool MainWindow::openMasterFile(const QString& fileName)
{
    if (!loadLibrary(master_, masterGrid_, fileName))
        return false;
    masterCaption_->setText(QStringLiteral("Master File: ") + fromPath(masterFileName()));
    return true;
}

bool MainWindow::openEditFile(const QString& fileName)
{
    if (!loadLibrary(edit_, editGrid_, fileName))
        return false;
    showEditFileName();
    markSaved();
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

NameList MainWindow::editNames() const
{
    NameList names;
    const TextGridModel* texts = editGrid_->texts();
    for (int i = 0; i < kLibraryRows; ++i)
        names[static_cast<std::size_t>(i)] = toAnsi(texts->text(i, kNameColumn));
    return names;
}

bool MainWindow::saveEditLibrary(const std::string& path)
{
    if (auto error = saveFile(edit_, path, editNames())) {
        showFileError(QStringLiteral("save"), *error);
        return false;
    }
    markSaved();
    rememberFolderOf(fromPath(path));
    return true;
}

void MainWindow::showEditFileName()
{
    editCaption_->setText(QStringLiteral("Edit File: ") + fromPath(editFileName()));
}

void MainWindow::markSaved()
{
    savedImage_ = edit_.records;
}

bool MainWindow::hasUnsavedChanges() const
{
    return savedImage(edit_, editNames()) != savedImage_;
}

bool MainWindow::settleUnsavedChanges()
{
    if (!hasUnsavedChanges())
        return true;
    switch (services_.askToSave(this, kAppTitle, kUnsavedQuestion)) {
    case SaveChoice::Save:
        return editFileName().empty() ? saveEditLibraryAs() : saveEditLibrary(editFileName());
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void MainWindow::saveEdit()
{
    if (!editFileName().empty())
        saveEditLibrary(editFileName());
}

bool MainWindow::saveEditLibraryAs()
{
    const QString fileName = services_.saveFileName(this, kFileTitle, kFileFilter, lastFolder_);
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

void MainWindow::pasteFromMaster()
{
    const auto [top, bottom] = masterGrid_->selectedRows();
    const int dest = editGrid_->currentRow();
    const auto names =
        tavrel::pasteFromMaster(master_, edit_, static_cast<std::size_t>(top),
                                static_cast<std::size_t>(bottom), static_cast<std::size_t>(dest));
    for (std::size_t n = 0; n < names.size(); ++n)
        editGrid_->texts()->setText(dest + static_cast<int>(n), kNameColumn, fromAnsi(names[n]));
}

void MainWindow::storeDataArea()
{
    putBlock(edit_, static_cast<std::size_t>(editGrid_->currentRow()),
             readRecordBytes(dataArea_->cells()));
}

void MainWindow::showEditRecord()
{
    dataArea_->showBytes(recordBytes(edit_, static_cast<std::size_t>(editGrid_->currentRow())));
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
    graphWindow_->showGraph();
}

void MainWindow::copyDataArea()
{
    services_.setClipboardText(fromAnsi(toClipboardText(dataArea_->cells())));
}

void MainWindow::pasteDataArea()
{
    const QString text = services_.clipboardText().value_or(QString());
    dataArea_->showCells(cellsFromClipboardText(tokenizerText(text)));
}

void MainWindow::importCodes()
{
    const QString fileName = services_.openFileName(this, kImportTitle, kImportFilter, lastFolder_);
    if (fileName.isEmpty())
        return;
    const ImportResult result = readCodesFile(toPath(fileName));
    if (result.fileError) {
        showFileError(QStringLiteral("import"), {toPath(fileName), *result.fileError});
        return;
    }
    NameList names = editNames();
    const PlacedRows placed =
        placeCodes(edit_, names, static_cast<std::size_t>(editGrid_->currentRow()), result.codes);
    for (std::size_t row = placed.first; row < placed.first + placed.count; ++row)
        editGrid_->texts()->setText(static_cast<int>(row), kNameColumn, fromAnsi(names[row]));
    services_.message(this, kAppTitle, QString::fromStdString(importSummary(result, placed)));
}

void MainWindow::exportCodes()
{
    QString filter;
    const QString fileName = services_.saveFileName(
        this, kExportTitle, kExportProntoFilter + QStringLiteral(";;") + kExportLircFilter,
        lastFolder_, &filter);
    if (fileName.isEmpty())
        return;
    const Format* format =
        findFormat(filter == kExportLircFilter ? "lirc" : "pronto", FormatUse::Export).format;
    const std::string text = format->write(edit_, editNames());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto error = writeFileAtomically(toPath(fileName), {bytes, text.size()}, kExportChunk))
        showFileError(QStringLiteral("export to"), *error);
}

} // namespace tavrel::ui
