#include "ui/Unit1.h"

#include "signal/BlockText.h"
#include "signal/ProntoConverter.h"
#include "ui/Ansi.h"
#include "ui/Layout.h"
#include "ui/Placement.h"
#include "ui/Services.h"
#include "ui/StringGrid.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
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
constexpr int kDataSide = static_cast<int>(kGridSide);

const QString kAppTitle = QStringLiteral("Tavrel");
const QString kFileFilter = QStringLiteral("Ir Files (*.lir)");
const QString kFileTitle = QStringLiteral("Load IR Data File");

QLabel* captionBar(const QString& text, const QRect& at, QWidget* parent)
{
    auto* bar = new QLabel(text, parent);
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bar->setAlignment(Qt::AlignCenter);
    bar->setGeometry(at);
    return bar;
}

StringGrid* libraryGrid(bool editable, const QRect& at, QWidget* parent)
{
    auto* grid = new StringGrid(new TextGridModel(kLibraryRows, 1, editable), parent);
    grid->setGeometry(at);
    grid->verticalHeader()->setFixedWidth(kLabelColumnWidth);
    grid->verticalHeader()->setDefaultSectionSize(kLibraryRowHeight);
    grid->setColumnWidth(kNameColumn, kNameColumnWidth);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    return grid;
}

QAction* menuEntry(QMenu* menu, const char* objectName, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

} // namespace

TForm1::TForm1(UiServices& services, QWidget* parent)
    : QWidget(parent)
    , MasterLibrary(std::make_unique<CodeLibrary>())
    , EditLibrary(std::make_unique<CodeLibrary>())
    , services_(services)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kAppTitle);
    buildControls();
    buildMenus();
    resize(kMainWidth, kMainHeight);
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    ScrollBox = new QScrollArea(this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(ScrollBox);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    auto* client = new QWidget;
    // The scroll bars appear once the window is smaller than the controls' extent.
    client->setMinimumSize(kButton1.right() + 1, kMemo1.bottom() + 1);
    ScrollBox->setWidget(client);

    Panel1 = captionBar(QStringLiteral("Master File"), kPanel1, client);
    Panel2 = captionBar(QStringLiteral("Edit File"), kPanel2, client);
    StringGrid2 = libraryGrid(false, kStringGrid2, client);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid3 = libraryGrid(true, kStringGrid3, client);
    StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
    StringGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid3->verticalHeader()->resizeSection(kShortEditRow, kShortEditRowHeight);

    Panel3 = captionBar(QStringLiteral("LIR Data Area"), kPanel3, client);
    StringGrid1 = new StringGrid(new TextGridModel(kDataSide, kDataSide, true), client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(kStringGrid1);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kDataRowHeight);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kDataColumnWidth);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);

    Panel4 = captionBar(QStringLiteral("Pronto Data Area"), kPanel4, client);
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(kMemo1);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setTabChangesFocus(true);
    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setPixelSize(kMemoFontPixels);
    memoFont.setBold(true);
    memoFont.setStyleHint(QFont::Monospace);
    Memo1->setFont(memoFont);

    Button1 = new QPushButton(QStringLiteral("Convert"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kButton1);

    for (QLabel* bar : {Panel1, Panel2, Panel3, Panel4})
        bar->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Button1, StringGrid1);
    setTabOrder(StringGrid1, Memo1);
    setTabOrder(Memo1, StringGrid2);
    setTabOrder(StringGrid2, StringGrid3);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(StringGrid3, &StringGrid::Click, this, &TForm1::StringGrid3Click);
}

void TForm1::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    connect(menuEntry(PopupMenu1, "Open1", QStringLiteral("Open")), &QAction::triggered, this,
            &TForm1::Open1Click);

    PopupMenu2 = new QMenu(this);
    connect(menuEntry(PopupMenu2, "MenuItem1", QStringLiteral("Open")), &QAction::triggered, this,
            &TForm1::Open2Click);
    connect(menuEntry(PopupMenu2, "MenuItem2", QStringLiteral("Save")), &QAction::triggered, this,
            &TForm1::MenuItem2Click);
    connect(menuEntry(PopupMenu2, "MenuItem3", QStringLiteral("Save As")), &QAction::triggered,
            this, &TForm1::SaveAs2Click);
    PopupMenu2->addSeparator();
    connect(menuEntry(PopupMenu2, "MenuItem5", QStringLiteral("Paste from Master File")),
            &QAction::triggered, this, &TForm1::MenuItem5Click);
    connect(menuEntry(PopupMenu2, "PasteFromDataEdit1", QStringLiteral("Paste From LIR Data Area")),
            &QAction::triggered, this, &TForm1::PasteFromDataEdit1Click);
    PopupMenu2->addSeparator();
    connect(menuEntry(PopupMenu2, "Graph2", QStringLiteral("Graph")), &QAction::triggered, this,
            &TForm1::Graph2Click);

    PopupMenu3 = new QMenu(this);
    connect(menuEntry(PopupMenu3, "Graph1", QStringLiteral("Graph")), &QAction::triggered, this,
            &TForm1::Graph1Click);
    connect(menuEntry(PopupMenu3, "CopytoClipboard1", QStringLiteral("Copy as Text to Clipboard")),
            &QAction::triggered, this, &TForm1::CopytoClipboard1Click);
    connect(
        menuEntry(PopupMenu3, "PastefromClipboard1", QStringLiteral("Paste from Clipboard Text")),
        &QAction::triggered, this, &TForm1::PastefromClipboard1Click);

    const std::pair<StringGrid*, QMenu*> menus[] = {
        {StringGrid2, PopupMenu1}, {StringGrid3, PopupMenu2}, {StringGrid1, PopupMenu3}};
    for (const auto& entry : menus) {
        StringGrid* grid = entry.first;
        QMenu* menu = entry.second;
        connect(grid, &QWidget::customContextMenuRequested, menu,
                [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    Memo1->clear();
    QStringList labels;
    labels.reserve(kLibraryRows);
    for (int i = 0; i < kLibraryRows; ++i)
        labels << QStringLiteral("IR# %1").arg(i);
    StringGrid3->texts()->setRowLabels(labels);
    StringGrid2->texts()->setRowLabels(labels);
    ScrollBox->verticalScrollBar()->setValue(0);
    Button1->setFocus();
    centreOnScreen(*this, QSize(kMainWidth, kMainHeight));
}

CellTexts TForm1::dataCells() const
{
    CellTexts cells;
    const TextGridModel* texts = StringGrid1->texts();
    for (int r = 0; r < kDataSide; ++r)
        for (int c = 0; c < kDataSide; ++c)
            cells[cellIndex(c, r)] = toAnsi(texts->text(r, c));
    return cells;
}

void TForm1::selectDataCell(int row, int column)
{
    StringGrid1->setCurrentCell(row, column);
}

void TForm1::showCells(const CellTexts& cells)
{
    StringGrid1->texts()->setAll(fromAnsiAll(cells));
}

void TForm1::Button1Click()
{
    // The converter reads 999 characters; a character outside the code page is still one.
    const QString text = Memo1->toPlainText().left(2 * static_cast<qsizetype>(kMaxTextChars));
    const auto block = convertPronto(toAnsi(text));
    if (!block) {
        services_.message(
            this, kAppTitle,
            QString::fromLatin1(kInvalidProntoMessage.data(), kInvalidProntoMessage.size()));
        return;
    }
    showCells(showBlock(*block));
}

bool TForm1::openLibrary(CodeLibrary& library, StringGrid* grid)
{
    const QString fileName = services_.openFileName(this, kFileTitle, kFileFilter);
    if (fileName.isEmpty())
        return false;
    if (auto error = loadFile(library, toPath(fileName))) {
        showFileError(QStringLiteral("open"), *error);
        return false;
    }
    grid->texts()->setColumn(kNameColumn, fromAnsiAll(recordNames(library)));
    return true;
}

void TForm1::Open1Click()
{
    if (openLibrary(*MasterLibrary, StringGrid2))
        Panel1->setText(QStringLiteral("Master File: ") + fromPath(MasterFileName()));
}

void TForm1::Open2Click()
{
    if (openLibrary(*EditLibrary, StringGrid3))
        Panel2->setText(QStringLiteral("Edit File: ") + fromPath(EditFileName()));
}

bool TForm1::saveEditLibrary(const std::string& path)
{
    NameList names;
    const TextGridModel* texts = StringGrid3->texts();
    for (int i = 0; i < kLibraryRows; ++i)
        names[static_cast<std::size_t>(i)] = toAnsi(texts->text(i, kNameColumn));
    if (auto error = saveFile(*EditLibrary, path, names)) {
        showFileError(QStringLiteral("save"), *error);
        return false;
    }
    return true;
}

void TForm1::MenuItem2Click()
{
    if (!EditFileName().empty())
        saveEditLibrary(EditFileName());
}

void TForm1::SaveAs2Click()
{
    const QString fileName = services_.saveFileName(this, kFileTitle, kFileFilter);
    if (fileName.isEmpty())
        return;
    if (saveEditLibrary(toPath(fileName)))
        Panel2->setText(QStringLiteral("Edit File: ") + fromPath(EditFileName()));
}

void TForm1::showFileError(const QString& what, const FileError& error)
{
    services_.message(this, kAppTitle,
                      QStringLiteral("Could not %1 \"%2\": %3.")
                          .arg(what, fromPath(error.path), QString::fromLocal8Bit(error.reason)));
}

void TForm1::MenuItem5Click()
{
    const auto [top, bottom] = StringGrid2->selectedRows();
    const int dest = StringGrid3->currentRow();
    const auto names =
        pasteFromMaster(*MasterLibrary, *EditLibrary, static_cast<std::size_t>(top),
                        static_cast<std::size_t>(bottom), static_cast<std::size_t>(dest));
    for (std::size_t n = 0; n < names.size(); ++n)
        StringGrid3->texts()->setText(dest + static_cast<int>(n), kNameColumn, fromAnsi(names[n]));
}

void TForm1::PasteFromDataEdit1Click()
{
    putBlock(*EditLibrary, static_cast<std::size_t>(StringGrid3->currentRow()),
             readRecordBytes(dataCells()));
}

void TForm1::StringGrid3Click()
{
    showCells(
        showBlock(recordBytes(*EditLibrary, static_cast<std::size_t>(StringGrid3->currentRow()))));
}

void TForm1::showGraphWindow()
{
    if (Form2 == nullptr)
        return;
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
    Form2->ShowGraph();
}

void TForm1::Graph1Click()
{
    showGraphWindow();
}

void TForm1::Graph2Click()
{
    showGraphWindow();
}

void TForm1::CopytoClipboard1Click()
{
    services_.setClipboardText(fromAnsi(toClipboardText(dataCells())));
}

void TForm1::PastefromClipboard1Click()
{
    const QString text = services_.clipboardText().value_or(QString());
    showCells(cellsFromClipboardText(toAnsi(text.left(2 * static_cast<qsizetype>(kMaxTextChars)))));
}

} // namespace tavrel::ui
