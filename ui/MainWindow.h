// The main window: the master and edit library grids, the 16 by 16 data area, the Pronto text
// box with "Convert", and their menus. Each command reads controls, calls the core and writes
// the results back.
#pragma once

#include "devices/Device.h"
#include "document/LibraryDocument.h"
#include "formats/Import.h"
#include "ui/EditCommands.h"
#include "ui/FileQuestions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QUndoStack;

namespace tavrel {
struct Format;
}

namespace tavrel::ui {

class DataArea;
class FindField;
class GraphWindow;
class LearnDialog;
class ProtocolDialog;
class StringGrid;
class UiServices;

// The window's title, and the title of every box it shows.
inline const QString kAppTitle = QStringLiteral("Tavrel");
// How long a one-line note on what happened stays.
inline constexpr int kNoteMs = 4000;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(UiServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window "Graph" shows the data area in; its presses select cells of the data area.
    void setGraphWindow(GraphWindow* graphWindow);
    // The program's own graph window, made at the first "Graph" (a start shows none).
    void makeGraphWindowWhenNeeded() { makesGraphWindow_ = true; }

    DataArea& dataArea() { return *dataArea_; }
    // The two libraries: the master is only read; every change goes to the edit library.
    const LibraryDocument& masterDocument() const { return master_; }
    LibraryDocument& editDocument() { return edit_; }
    const CodeLibrary& masterLibrary() const { return master_.library(); }
    const CodeLibrary& editLibrary() const { return edit_.library(); }
    const std::string& masterFileName() const { return master_.path(); }
    const std::string& editFileName() const { return edit_.path(); }

    // Opens a library file as Open does once a file is chosen (errors are reported the
    // same way); false when it could not be opened.
    bool openMasterFile(const QString& fileName);
    bool openEditFile(const QString& fileName);

    // How Import Codes reads a file (on a worker thread); tests put a slow reader here.
    void setCodeReader(std::function<ImportResult(const std::string&)> reader)
    {
        codeReader_ = std::move(reader);
    }

    // True when a save would change the edit library's file: a typed name, a paste, an
    // import since the last open or save.
    bool hasUnsavedChanges() const { return edit_.isModified(); }

    // The Pronto text box, made at its first use (a start shows a stand-in drawn as the empty
    // box is).
    QPlainTextEdit& prontoBox();

    // The master grid's, the edit grid's and the data area's menus, made at the first call
    // (the first right-click) with the "Copy as" entries.
    std::array<QMenu*, 3> contextMenus();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Coming back to the window: has another program changed the edit library's file?
    void changeEvent(QEvent* event) override;
    // Files dropped on a library grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void convertPronto();
    void openMaster();
    void openEdit();
    void saveEdit();
    void saveEditAs();
    void pasteFromMaster();
    void pasteFromDataArea();
    void showEditRecord();
    void showGraph();
    void copyDataArea();
    void pasteDataArea();
    void newCodeFromProtocol();
    void copyDataAreaAs(const Format& format);
    void importCodes();
    void exportCodes();
    void newEdit();
    void clearRows();
    void showModified();
    void findInMaster();
    void findInEdit();
    void findInFocusedLibrary();
    void findNext();
    void findPrevious();
    // Receivers and transmitters (ui/MainWindowDevices.cpp).
    void learnCode();
    void learnIntoEditRow();
    void sendCode();
    void sendFromMaster();
    void sendFromEditGrid();

private:
    void buildControls();
    void buildMenus();
    void describe();
    void prepareFirstShow();
    bool loadLibrary(LibraryDocument& library, const QString& fileName);
    bool saveEditLibrary(const std::string& path);
    // Where the edit library's file was changed by another program: asks whether to reload
    // it, save over it, save as another file, or cancel. True when the caller may go on (no
    // change, or "Save Over It"); `saving` when a save asks.
    bool settleChangeOnDisk(bool saving);
    bool askedAboutDisk_ = false; // the change was shown on coming back; a save asks again
    bool saveEditLibraryAs();
    bool saveEditLibraryToItsFile(); // Save As when it has none
    void changeDataArea(const QString& text, const std::function<void()>& change);
    void showBlockNotes(const EncodedBlock& code);
    void showNote(const QString& text);
    void importCodesFrom(const QString& fileName, std::size_t at);
    bool dropFile(StringGrid* grid, const QString& fileName, const QPoint& at);
    std::size_t currentEditRow() const;
    // The data area's cells when it holds a code (or texts) of its own that no row of either
    // library holds; none when it shows a row, or nothing.
    std::optional<CellsSnapshot> unstoredCode() const;
    // Shows edit row `row` in the data area; `unstored`, the code it held, stays one undo
    // away, and a note says so.
    void showEditRow(std::size_t row, std::optional<CellsSnapshot> unstored);
    // The data area follows the edit grid's current row once the rows it showed have changed
    // (a paste, a clear, an undo), unless it holds a code of its own.
    void followEditRows(RowRange rows);
    void showEditFileName(); // in the edit library's caption bar
    FindField& findField();  // made at the first find
    // Asks about unsaved changes; false when the user would rather keep them open.
    bool settleUnsavedChanges();
    void showFileError(const QString& what, const FileError& error);
    // The Learn dialog; its code goes into the data area and, given a row, into that edit row.
    void openLearnDialog(std::optional<std::size_t> row);
    void takeLearnedCode(const LearnDialog& dialog, std::optional<std::size_t> row);
    // The Send dialog for a code's bytes; the send itself runs off the window's thread.
    void askToSend(const SignalBlock& block, const QString& what);
    void startSending(const DeviceRequest& request, unsigned copies, const SignalBlock& block,
                      const QString& what);

    UiServices& services_;
    LibraryDocument master_;
    LibraryDocument edit_;
    QPointer<GraphWindow> graphWindow_;       // null once that window is gone
    bool makesGraphWindow_ = false;           // the first Graph makes it
    QPointer<ProtocolDialog> protocolDialog_; // made at the first New Code from Protocol
    FileQuestions files_;
    std::function<ImportResult(const std::string&)> codeReader_ = readCodesForLibrary;
    bool shown_ = false;
    // The edit row whose record the data area shows as it stands; none once the data area
    // holds a code of its own (converted, pasted, typed, made, learned, or brought back).
    std::optional<std::size_t> shownRow_;
    bool showingRow_ = false; // the data area is being rewritten with a row's record

    QScrollArea* scrollBox_ = nullptr;
    QLabel* masterCaption_ = nullptr;
    QLabel* editCaption_ = nullptr;
    QLabel* dataCaption_ = nullptr;
    QLabel* prontoCaption_ = nullptr;
    StringGrid* masterGrid_ = nullptr;
    StringGrid* editGrid_ = nullptr;
    DataArea* dataArea_ = nullptr;
    QPlainTextEdit* prontoBox_ = nullptr; // none until the box is first used
    QPointer<QWidget> prontoStandIn_;     // where the box goes until then
    QPushButton* convertButton_ = nullptr;
    enum { kMasterMenu, kEditMenu, kDataMenu };
    std::array<std::vector<QAction*>, 3> menuEntries_; // each menu's actions; null: a separator
    std::array<QMenu*, 3> menus_{};                    // none until the first right-click
    QLabel* noteBar_ = nullptr;
    FindField* findField_ = nullptr; // none until the first find
    QTimer* noteTimer_ = nullptr;
    QUndoStack* undoStack_ = nullptr;
};

} // namespace tavrel::ui
