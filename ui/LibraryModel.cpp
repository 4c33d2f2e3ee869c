#include "ui/LibraryModel.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace tavrel::ui {

namespace {

const QString kRowLabel = QStringLiteral("IR# ");
// What a row that holds a code without a name shows in its name cell.
const QString kUnnamedCode = QStringLiteral("(a code without a name)");
// A pale amber behind a row whose code fills its record: seen, and the name still reads.
constexpr QRgb kFillsRecordTint = 0xFFF3D6;

} // namespace

LibraryModel::LibraryModel(LibraryDocument& document, bool editable, QObject* parent)
    : QAbstractTableModel(parent)
    , document_(document)
    , editable_(editable)
{
    document_.setListener([this](RowRange rows) {
        const int first = static_cast<int>(rows.first);
        emit dataChanged(index(first, 0), index(first + static_cast<int>(rows.count) - 1, 0),
                         {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::BackgroundRole,
                          Qt::ForegroundRole});
    });
}

int LibraryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kRecordCount);
}

int LibraryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // A code that runs to its record's last byte may have been cut to fit: the row is tinted
    // and says so.
    if (role == Qt::ToolTipRole || role == Qt::BackgroundRole) {
        if (!fillsRecord(document_.library().records[static_cast<std::size_t>(index.row())]))
            return {};
        if (role == Qt::ToolTipRole)
            return QString::fromUtf8(kFillsRecordNote.data(),
                                     static_cast<qsizetype>(kFillsRecordNote.size()));
        return QColor(kFillsRecordTint);
    }
    const auto row = static_cast<std::size_t>(index.row());
    // A row that holds a code but no name shows that it is not empty, in the colour of a
    // hint; the name itself (what typing edits, and Find searches) stays empty.
    if (role == Qt::DisplayRole || role == Qt::ForegroundRole) {
        const bool unnamedCode =
            document_.name(row).empty() && holdsCode(document_.library().records[row]);
        if (role == Qt::ForegroundRole)
            return unnamedCode
                       ? QVariant(QGuiApplication::palette().color(QPalette::PlaceholderText))
                       : QVariant();
        if (unnamedCode)
            return kUnnamedCode;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Made as painted: only the rows on screen are ever turned into Qt's text.
    return QString::fromStdString(document_.name(row));
}

bool LibraryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !editable_)
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    std::string name = value.toString().toStdString();
    if (typed_)
        typed_(row, std::move(name));
    else
        document_.setName(row, std::move(name));
    return true;
}

Qt::ItemFlags LibraryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant LibraryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Vertical || section < 0 || section >= rowCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return kRowLabel + QString::number(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace tavrel::ui
