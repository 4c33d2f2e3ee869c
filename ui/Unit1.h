// The main window: the master and edit library grids, the 16 by 16 data area, the Pronto text
// box with "Convert", and their menus. Each handler reads controls, calls the core and writes
// the results back.
#pragma once

#include "library/CodeLibrary.h"
#include "ui/DataAreaLink.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tavrel::ui {

class StringGrid;
class TForm2;
class UiServices;

class TForm1 : public QWidget, public DataAreaLink {
    Q_OBJECT
public:
    explicit TForm1(UiServices& services, QWidget* parent = nullptr);
    ~TForm1() override;

    void setGraphWindow(TForm2* form2) { Form2 = form2; }

    CellTexts dataCells() const override;
    void selectDataCell(int row, int column) override;

    // Controls, named as the window's designer named them.
    QScrollArea* ScrollBox = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    StringGrid* StringGrid1 = nullptr; // data area
    StringGrid* StringGrid2 = nullptr; // master library
    StringGrid* StringGrid3 = nullptr; // edit library
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;

    std::unique_ptr<CodeLibrary> MasterLibrary;
    std::unique_ptr<CodeLibrary> EditLibrary;
    const std::string& MasterFileName() const { return MasterLibrary->path; }
    const std::string& EditFileName() const { return EditLibrary->path; }

public slots:
    void Button1Click();
    void Open1Click();
    void Open2Click();
    void MenuItem2Click();
    void SaveAs2Click();
    void MenuItem5Click();
    void PasteFromDataEdit1Click();
    void StringGrid3Click();
    void Graph1Click();
    void Graph2Click();
    void CopytoClipboard1Click();
    void PastefromClipboard1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void buildControls();
    void buildMenus();
    void showCells(const CellTexts& cells);
    void showGraphWindow();
    bool openLibrary(CodeLibrary& library, StringGrid* grid);
    bool saveEditLibrary(const std::string& path);
    void showFileError(const QString& what, const FileError& error);

    UiServices& services_;
    TForm2* Form2 = nullptr;
    bool shown_ = false;
};

} // namespace tavrel::ui
