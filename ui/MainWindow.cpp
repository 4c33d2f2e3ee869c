#include "ui/MainWindow.h"

#include "formats/Import.h"
#include "library/AtomicFile.h"
#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/Ansi.h"
#include "ui/BackgroundWork.h"
#include "ui/DataArea.h"
#include "ui/EditCommands.h"
#include "ui/FindField.h"
#include "ui/GraphWindow.h"
#include "ui/Layout.h"
#include "ui/Services.h"
#include "ui/StringGrid.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUndoStack>

namespace tavrel::ui {

namespace {

constexpr std::size_t kExportChunk = 1 << 16;

// 262,144: a size as a person reads it, in any locale.
QString withThousands(std::uint64_t n)
{
    QLocale english = QLocale::c();
    english.setNumberOptions(QLocale::DefaultNumberOptions);
    return english.toString(static_cast<qulonglong>(n));
}

const QString kUnsavedQuestion =
    QStringLiteral("The edit library has changes that are not saved.\nSave them first?");

} // namespace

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
    if (prontoBox_ != nullptr)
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
    CellsSnapshot before = CellsSnapshot::of(*dataArea_);
    change();
    pushEdit(*undoStack_, new DataAreaEdit(text, *dataArea_, std::move(before)));
}

void MainWindow::convertPronto()
{
    const auto code = convertProntoCode(
        tokenizerText(prontoBox_ != nullptr ? prontoBox_->toPlainText() : QString()));
    if (!code) {
        services_.message(
            this, kAppTitle,
            QString::fromLatin1(kInvalidProntoMessage.data(), kInvalidProntoMessage.size()));
        return;
    }
    changeDataArea(QStringLiteral("Convert"), [&] { dataArea_->showBytes(code->block); });
    showBlockNotes(*code);
}

// What was cut, a carrier the block cannot hold, a header that does not match its words: in
// a box, when there is any.
void MainWindow::showBlockNotes(const EncodedBlock& code)
{
    const EncodedBlock& c = code;
    QStringList notes;
    if (c.cut())
        notes << QStringLiteral("This code is too long for one block: %1 of its %2 pairs were "
                                "kept.")
                     .arg(c.pairsKept)
                     .arg(c.pairs);
    const std::string cutNote = c.cut() ? c.cutNote() : std::string();
    for (const std::string& note : c.notes)
        if (note != cutNote)
            notes << QString::fromStdString(note);
    if (!notes.isEmpty())
        services_.message(this, kAppTitle, notes.join(QLatin1Char('\n')));
}

bool MainWindow::loadLibrary(LibraryDocument& library, const QString& fileName)
{
    if (auto error = library.open(toPath(fileName))) {
        showFileError(QStringLiteral("open"), *error);
        return false;
    }
    if (const std::uint64_t size = library.oddFileSize(); size != 0)
        services_.message(this, kAppTitle,
                          QStringLiteral("\"%1\" is %2 bytes, not a library of 262,144 bytes: it "
                                         "was read as one, %3.")
                              .arg(fileName, withThousands(size),
                                   size < kLibraryFileSize
                                       ? QStringLiteral("the rest left empty")
                                       : QStringLiteral("its first 262,144 bytes")));
    files_.remember(FileQuestions::Task::Open, fileName);
    return true;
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
    std::optional<CellsSnapshot> unstored = unstoredCode();
    if (!loadLibrary(edit_, fileName))
        return false;
    undoStack_->clear(); // the steps were of another library
    askedAboutDisk_ = false;
    showEditFileName();
    showModified();
    // The data area shows the current row of the library now in the grid; a code of its own
    // stays one undo away.
    showEditRow(currentEditRow(), std::move(unstored));
    return true;
}

void MainWindow::openMaster()
{
    if (const QString fileName = files_.libraryToOpen(); !fileName.isEmpty())
        openMasterFile(fileName);
}

void MainWindow::openEdit()
{
    if (!settleUnsavedChanges())
        return;
    if (const QString fileName = files_.libraryToOpen(); !fileName.isEmpty())
        openEditFile(fileName);
}

void MainWindow::newEdit()
{
    if (!settleUnsavedChanges())
        return;
    std::optional<CellsSnapshot> unstored = unstoredCode();
    edit_.clearAll();
    undoStack_->clear();
    editCaption_->setText(QStringLiteral("Edit File"));
    showModified();
    showEditRow(currentEditRow(), std::move(unstored));
}

bool MainWindow::saveEditLibrary(const std::string& path)
{
    if (auto error = edit_.saveAs(path)) {
        showFileError(QStringLiteral("save"), *error);
        return false;
    }
    files_.remember(FileQuestions::Task::Save, fromPath(path));
    askedAboutDisk_ = false;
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

bool MainWindow::settleChangeOnDisk(bool saving)
{
    const std::optional<std::string> change = edit_.changedOnDisk();
    if (!change)
        return true;
    askedAboutDisk_ = true; // coming back to the window asks no more; a save asks again
    const QString file = fromPath(editFileName());
    const int answer = services_.choose(
        this, kAppTitle,
        QStringLiteral("\"%1\" was changed on disk since Tavrel opened or saved it: %2. %3")
            .arg(file, QString::fromStdString(*change),
                 saving ? QStringLiteral("Saving over it replaces what the other program wrote.")
                        : QStringLiteral("What the window shows is the library as it was.")),
        {QStringLiteral("Reload"), QStringLiteral("Save Over It"), QStringLiteral("Save As\u2026"),
         QStringLiteral("Cancel")});
    switch (answer) {
    case 0: // the file as it now is; the window's own changes go
        askedAboutDisk_ = false;
        openEditFile(file);
        return false;
    case 1:
        return true;
    case 2:
        saveEditLibraryAs();
        return false;
    default:
        return false;
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || askedAboutDisk_ ||
        !edit_.changedOnDisk())
        return;
    if (settleChangeOnDisk(false))
        saveEditLibrary(editFileName());
}

bool MainWindow::saveEditLibraryToItsFile()
{
    if (editFileName().empty())
        return saveEditLibraryAs();
    if (!settleChangeOnDisk(true))
        return false;
    if (edit_.replacingAsks() &&
        services_.choose(this, kAppTitle,
                         QStringLiteral("\"%1\" was not a library file (%2 bytes). Replace it "
                                        "with the library's 262,144 bytes?")
                             .arg(fromPath(editFileName()), withThousands(edit_.oddFileSize())),
                         {QStringLiteral("Replace"), QStringLiteral("Cancel")}) != 0)
        return false;
    return saveEditLibrary(editFileName());
}

void MainWindow::saveEdit()
{
    saveEditLibraryToItsFile();
}

bool MainWindow::saveEditLibraryAs()
{
    const QString fileName = files_.librarySaveAs(editFileName());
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
    // A long note (a device's reason, say) wraps, the bar growing upwards from its line, and
    // stays longer.
    const QRect line = layout::kProntoCaptionRect;
    const int height = std::max(line.height(), noteBar_->heightForWidth(line.width()));
    // Where the window is smaller than its controls and the Pronto caption is scrolled away,
    // the note stands at the foot of what is shown, so it is seen.
    const QWidget* client = scrollBox_->widget();
    const QRect shown(-client->pos(), scrollBox_->viewport()->size());
    const int bottom = std::clamp(line.bottom(), shown.top() + height - 1, shown.bottom());
    const int left = std::clamp(line.left(), shown.left(),
                                std::max(shown.left(), shown.right() + 1 - line.width()));
    noteBar_->setGeometry(left, bottom + 1 - height, std::min(line.width(), shown.width()), height);
    noteBar_->raise();
    noteBar_->show();
    noteTimer_->start(kNoteMs * height / line.height());
}

std::size_t MainWindow::currentEditRow() const
{
    return static_cast<std::size_t>(editGrid_->currentRow());
}

void MainWindow::pasteFromMaster()
{
    const auto [top, bottom] = masterGrid_->selectedRows();
    const std::size_t dest = currentEditRow();
    const std::size_t count = static_cast<std::size_t>(bottom) - static_cast<std::size_t>(top) + 1;
    RowsSnapshot before = edit_.snapshot({dest, std::min(count, kRecordCount - dest)});
    edit_.pasteFromMaster(master_.library(), static_cast<std::size_t>(top),
                          static_cast<std::size_t>(bottom), dest);
    pushEdit(*undoStack_, new PasteFromMaster(QStringLiteral("Paste from Master File"), edit_,
                                              std::move(before)));
}

void MainWindow::pasteFromDataArea()
{
    const std::size_t row = currentEditRow();
    RowsSnapshot before = edit_.snapshot({row, 1});
    const SignalBlock bytes = readRecordBytes(dataArea_->cells());
    // The data area keeps what it shows: the row it came from now holds the stored (clamped)
    // bytes, which need not be the texts shown.
    shownRow_.reset();
    edit_.putBlock(row, bytes);
    pushEdit(*undoStack_, new StoreDataArea(QStringLiteral("Paste From LIR Data Area"), edit_,
                                            std::move(before)));
    // A code whose elements run on past byte 223 into the name field loses them at the next
    // save: say so, without a box to click.
    if (bytes[kNameOffset - 1] != 0 && bytes[kNameOffset] != 0)
        showNote(QStringLiteral("The code runs past byte 223: row %1 keeps bytes 1 to 223 of it, "
                                "the rest becomes its name field.")
                     .arg(row));
}

void MainWindow::clearRows()
{
    const std::size_t row = currentEditRow();
    RowsSnapshot before = edit_.snapshot({row, 1});
    edit_.clearRows({row, 1});
    pushEdit(*undoStack_, new ClearRows(QStringLiteral("Clear"), edit_, std::move(before)));
}

void MainWindow::showEditRecord()
{
    showEditRow(currentEditRow(), unstoredCode());
}

std::optional<CellsSnapshot> MainWindow::unstoredCode() const
{
    if (shownRow_)
        return std::nullopt;
    SignalBlock bytes{};
    const std::vector<QString>& texts = dataArea_->texts()->all();
    bool texted = false; // a text no record shows ("7F", "zz")
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        const auto byte = DataArea::byteOfText(texts[i]);
        texted = texted || (!byte && !texts[i].isEmpty());
        bytes[i] = byte.value_or(0);
    }
    const bool empty = std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; });
    if (empty && !texted)
        return std::nullopt;
    // The code is its carrier and element bytes: a record whose name field differs still
    // holds it.
    if (!texted)
        for (const CodeLibrary* library : {&edit_.library(), &master_.library()})
            for (std::size_t row = 0; row < kRecordCount; ++row)
                if (std::equal(bytes.begin(), bytes.begin() + kNameOffset,
                               library->records[row].begin()))
                    return std::nullopt;
    return CellsSnapshot::of(*dataArea_);
}

void MainWindow::showEditRow(std::size_t row, std::optional<CellsSnapshot> unstored)
{
    {
        const QScopedValueRollback showing(showingRow_, true);
        dataArea_->showBytes(edit_.record(row));
    }
    shownRow_ = row;
    if (unstored) {
        pushEdit(*undoStack_, new DataAreaEdit(QStringLiteral("Show Row %1").arg(row), *dataArea_,
                                               std::move(*unstored)));
        showNote(QStringLiteral("Showing row %1: the code it replaced is in no row, and Undo "
                                "(Ctrl+Z) brings it back.")
                     .arg(row));
    }
}

void MainWindow::followEditRows(RowRange rows)
{
    if (showingRow_ || !shownRow_ || *shownRow_ < rows.first ||
        *shownRow_ >= rows.first + rows.count)
        return;
    const QScopedValueRollback showing(showingRow_, true);
    dataArea_->showBytes(edit_.record(currentEditRow()));
    shownRow_ = currentEditRow();
}

void MainWindow::showGraph()
{
    // An empty row or data area has nothing to draw: the note says so, and a graph window
    // already open stops showing the code it showed before.
    const CellTexts cells = dataArea_->cells();
    if (!GraphWindow::holdsCode(cells)) {
        showNote(
            shownRow_
                ? QStringLiteral("Row %1 holds no code: there is nothing to graph").arg(*shownRow_)
                : QStringLiteral("The data area holds no code: there is nothing to "
                                 "graph"));
        if (graphWindow_ != nullptr && graphWindow_->isVisible())
            graphWindow_->showGraph(cells);
        return;
    }
    if (graphWindow_ == nullptr && makesGraphWindow_) {
        makesGraphWindow_ = false;
        setGraphWindow(new GraphWindow(this));
    }
    if (graphWindow_ == nullptr)
        return;
    if (graphWindow_->isVisible())
        graphWindow_->raise(); // it may be behind; a window being shown comes up on top
    else
        graphWindow_->show();
    if (!graphWindow_->isActiveWindow()) // asking again costs a round trip to the X server
        graphWindow_->activateWindow();
    graphWindow_->showGraph(cells);
}

void MainWindow::copyDataArea()
{
    services_.setClipboardText(fromAnsi(toClipboardText(dataArea_->cells())));
}

void MainWindow::importCodes()
{
    if (const QString fileName = files_.codesToImport(); !fileName.isEmpty())
        importCodesFrom(fileName, currentEditRow());
}

// Reads the codes of `fileName` into the edit library from row `at` down, asking first when
// that would overwrite rows that hold something.
void MainWindow::importCodesFrom(const QString& fileName, std::size_t at)
{
    const auto read = runInBackground<ImportResult>(
        this, QStringLiteral("Reading %1\u2026").arg(QFileInfo(fileName).fileName()),
        [reader = codeReader_, path = toPath(fileName)] { return reader(path); });
    if (read.cancelled)
        return;         // cancelled: nothing changes
    if (!read.result) { // the read itself failed: said with its reason, never as a cancel
        showFileError(QStringLiteral("import"), {toPath(fileName), read.failure});
        return;
    }
    const ImportResult& result = *read.result;
    if (result.fileError) {
        showFileError(QStringLiteral("import"), {toPath(fileName), *result.fileError});
        return;
    }
    files_.remember(FileQuestions::Task::Import, fileName);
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
    std::optional<CellsSnapshot> unstored = unstoredCode();
    RowsSnapshot before = edit_.snapshot({at, kRecordCount - at});
    const PlacedRows placed = edit_.placeCodes(at, result.codes, emptyRowsOnly);
    before.records.resize(placed.span);
    before.names.resize(placed.span);
    pushEdit(*undoStack_,
             new ImportCodes(QStringLiteral("Import Codes"), edit_, std::move(before)));
    editGrid_->setCurrentCell(static_cast<int>(at), 0); // where the codes went
    showEditRow(at, std::move(unstored));
    services_.message(this, kAppTitle, QString::fromStdString(importSummary(result, placed)));
}

void MainWindow::exportCodes()
{
    const FileQuestions::ExportTarget target =
        files_.exportTarget(editFileName(), {editFileName(), masterFileName()});
    if (target.fileName.isEmpty())
        return;
    // A library's own file is never replaced by its codes' text.
    for (const auto& [library, what] : {std::pair{&editFileName(), "the edit library's"},
                                        std::pair{&masterFileName(), "the master library's"}})
        if (!library->empty() && sameFile(toPath(target.fileName), *library)) {
            showFileError(QStringLiteral("export to"),
                          {toPath(target.fileName), std::string("it is ") + what + " own file"});
            return;
        }
    if (target.format == nullptr) {
        showFileError(QStringLiteral("export to"),
                      {toPath(target.fileName),
                       "no format has the filter \"" + target.filter.toStdString() + "\""});
        return;
    }
    ExportOptions options;
    if (target.format->id == "lirc") { // a LIRC remote has a name of its own
        const QString offered = editFileName().empty()
                                    ? QString::fromStdString(options.remoteName)
                                    : QFileInfo(fromPath(editFileName())).completeBaseName();
        const auto name = services_.askText(this, QStringLiteral("Export Codes"),
                                            QStringLiteral("Name of the LIRC remote:"), offered);
        if (!name)
            return;
        options.remoteName = name->toStdString();
    }
    const ExportResult exported =
        writeLibrary(*target.format, edit_.library(), edit_.recordNames(), options);
    const std::string& text = exported.text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto error =
            writeFileAtomically(toPath(target.fileName), {bytes, text.size()}, kExportChunk)) {
        showFileError(QStringLiteral("export to"), *error);
        return;
    }
    files_.remember(FileQuestions::Task::Export, target.fileName);
    showNote(QStringLiteral("Exported to %1").arg(target.fileName));
    if (!exported.notes.empty()) { // rows left out or written otherwise: worth a box
        QStringList lines{QStringLiteral("Exported to %1, with notes:").arg(target.fileName)};
        for (const std::string& note : exported.notes)
            lines << QString::fromStdString(note);
        services_.message(this, kAppTitle, lines.join(QLatin1Char('\n')));
    }
}

// The field is made when first opened: a start has no use for a line editor.
FindField& MainWindow::findField()
{
    if (findField_ == nullptr) {
        findField_ = new FindField(masterCaption_->parentWidget());
        connect(findField_, &FindField::rowFound, this, [this](StringGrid* grid) {
            if (grid == editGrid_)
                showEditRecord(); // as a keyboard move to the row does
        });
    }
    return *findField_;
}

void MainWindow::findInMaster()
{
    findField().open(masterGrid_, masterCaption_);
}

void MainWindow::findInEdit()
{
    findField().open(editGrid_, editCaption_);
}

void MainWindow::findInFocusedLibrary()
{
    if (masterGrid_->hasFocus())
        findInMaster();
    else
        findInEdit();
}

void MainWindow::findNext()
{
    if (findField_ == nullptr || findField_->grid() == nullptr)
        findInEdit();
    else
        findField_->findNext(1);
}

void MainWindow::findPrevious()
{
    if (findField_ == nullptr || findField_->grid() == nullptr)
        findInEdit();
    else
        findField_->findNext(-1);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only drags and drops are looked at: other events reach here while the grids are being
    // taken down, when they can no longer be asked for their viewports.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    StringGrid* grid = watched == masterGrid_->viewport() ? masterGrid_
                       : watched == editGrid_->viewport() ? editGrid_
                                                          : nullptr;
    if (grid == nullptr)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drag->mimeData()->urls();
        const bool one = urls.size() == 1 && urls.front().isLocalFile();
        // The master grid takes libraries only; the edit grid also files of codes.
        const bool wanted =
            one && (grid == editGrid_ || urls.front().toLocalFile().endsWith(QStringLiteral(".lir"),
                                                                             Qt::CaseInsensitive));
        if (wanted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.size() == 1 && urls.front().isLocalFile() &&
            dropFile(grid, urls.front().toLocalFile(), drop->position().toPoint()))
            drop->acceptProposedAction();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A library dropped on a library grid opens there; another file dropped on the edit grid is
// imported from the row it was dropped on.
bool MainWindow::dropFile(StringGrid* grid, const QString& fileName, const QPoint& at)
{
    const bool library = fileName.endsWith(QStringLiteral(".lir"), Qt::CaseInsensitive);
    if (grid == masterGrid_)
        return library && openMasterFile(fileName);
    if (library)
        return settleUnsavedChanges() && openEditFile(fileName);
    const QModelIndex row = editGrid_->indexAt(at);
    importCodesFrom(fileName,
                    static_cast<std::size_t>(row.isValid() ? row.row() : editGrid_->currentRow()));
    return true;
}

} // namespace tavrel::ui
