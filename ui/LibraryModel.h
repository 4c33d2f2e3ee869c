// The names of a library document as a one-column table for a library grid, labelled
// "IR# 0" to "IR# 1023". Typing into an editable grid renames the document's row; every change
// to the document repaints the rows it touched.
#pragma once

#include "document/LibraryDocument.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>

namespace tavrel::ui {

class LibraryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LibraryModel(LibraryDocument& document, bool editable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    LibraryDocument& document() const { return document_; }
    // Where a typed name goes instead of straight into the document (an undoable edit).
    void setTypingHandler(std::function<void(std::size_t row, std::string utf8Name)> handler)
    {
        typed_ = std::move(handler);
    }

private:
    LibraryDocument& document_;
    bool editable_;
    std::function<void(std::size_t, std::string)> typed_;
};

} // namespace tavrel::ui
