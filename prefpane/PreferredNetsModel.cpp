/*
 * Table model over a vector of shared network records, with only a name column, reordered by drag
 * and drop. mimeData() writes the topmost dragged row as one qint32. dropMimeData() reads it back
 * and calls moveRows(), which rotates the vector and emits rowsReordered on each success,
 * including moves that leave the order as it was. Drops are taken only between rows, never onto
 * one.
 */
#include "PreferredNetsModel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <optional>

namespace {

QString pboardType()
{
    return QString::fromLatin1(PreferredNetsModel::kPrefNetPboardType);
}

QByteArray encodeRow(int row)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(row);
    return data;
}

std::optional<int> decodeRow(const QByteArray &data)
{
    // encodeRow() writes exactly four bytes, one qint32, so data of any other size is refused
    // before it is read.
    if (data.size() != 4)
        return std::nullopt;
    QDataStream in(data);
    qint32 row = 0;
    in >> row;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return int(row);
}

}  // namespace

PreferredNetsModel::PreferredNetsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

std::shared_ptr<NetProperties> PreferredNetsModel::network(int row) const
{
    // -1 or a row past the end gives null rather than indexing out of the vector.
    return row >= 0 && row < rowCount() ? m_preferredNets[size_t(row)] : nullptr;
}

int PreferredNetsModel::rowOf(const std::shared_ptr<NetProperties> &record) const
{
    const auto it = std::find(m_preferredNets.begin(), m_preferredNets.end(), record);
    return it == m_preferredNets.end() ? -1 : int(it - m_preferredNets.begin());
}

void PreferredNetsModel::setPreferredNets(PreferredNetworks::List list)
{
    beginResetModel();
    // A reset rather than row signals, because the whole list is replaced.
    m_preferredNets = std::move(list);
    endResetModel();
}

void PreferredNetsModel::insertNetwork(int row, std::shared_ptr<NetProperties> record)
{
    // Out-of-range positions go to the nearest end: -5 inserts at the top, and 99 in a 3-row list
    // inserts at row 3.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    m_preferredNets.insert(m_preferredNets.begin() + row, std::move(record));
    endInsertRows();
}

int PreferredNetsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_preferredNets.size());
}

int PreferredNetsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PreferredNetsModel::data(const QModelIndex &index, int role) const
{
    const auto record = index.isValid() ? network(index.row()) : nullptr;
    // Only the name column yields data, and only for display and accessible text; every other role
    // or column gets an empty QVariant.
    if (!record || index.column() != NameColumn || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return record->name();
}

QVariant PreferredNetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Translated in the pane's context, as the title always was.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == NameColumn)
        return QCoreApplication::translate("CVNVeltoPrefPane", "Network");
    // Other sections, roles and the vertical header fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PreferredNetsModel::flags(const QModelIndex &index) const
{
    // Rows take no drop onto themselves; the table itself (the space
    // between rows) takes drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool PreferredNetsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Partial ranges are refused: removing 2 rows from row 2 of a 3-row list returns false and
    // removes nothing.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_preferredNets.erase(m_preferredNets.begin() + row, m_preferredNets.begin() + row + count);
    endRemoveRows();
    return true;
}

bool PreferredNetsModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                  const QModelIndex &destinationParent, int destinationChild)
{
    const int rows = rowCount();
    // The destination may equal rows, which is the position after the last row, while the source
    // range must lie inside the list.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > rows || destinationChild < 0 || destinationChild > rows)
        return false;
    // Into the moved rows themselves: nowhere to go. Qt refuses a move to
    // where the rows already are; here it is a move that changes nothing.
    if (destinationChild > sourceRow && destinationChild < sourceRow + count)
        return false;
    // Destinations equal to the first moved row, or to one past the last moved row, leave the
    // order unchanged, so beginMoveRows() is skipped for them.
    const bool inPlace = destinationChild == sourceRow || destinationChild == sourceRow + count;
    if (!inPlace) {
        beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild);
        const auto first = m_preferredNets.begin() + sourceRow;
        const auto last = first + count;
        // With rows A B C D, moving C (row 2) up to 0 rotates [0,3) into C A B D. Moving A (row 0)
        // down to 3 rotates [0,3) into B C A D, so the block ends just before the destination.
        if (destinationChild < sourceRow)
            std::rotate(m_preferredNets.begin() + destinationChild, first, last);
        else
            std::rotate(first, last, m_preferredNets.begin() + destinationChild);
        endMoveRows();
    }
    // Emitted after endMoveRows(), so listeners read the new order; an in-place move fires only
    // this signal and no row signals.
    emit rowsReordered(sourceRow, count, destinationChild);
    return true;
}

QStringList PreferredNetsModel::mimeTypes() const
{
    return {pboardType()};
}

QMimeData *PreferredNetsModel::mimeData(const QModelIndexList &indexes) const
{
    // Picks the smallest valid row among the indexes; only that one row travels, however many are
    // selected.
    int first = -1;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && (first < 0 || index.row() < first))
            first = index.row();
    }
    if (first < 0)
        return nullptr;
    auto *data = new QMimeData;
    data->setData(pboardType(), encodeRow(first));
    return data;
}

bool PreferredNetsModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                         const QModelIndex &parent) const
{
    // Between rows only (a valid parent is a drop onto that row).
    return !parent.isValid() && data && data->hasFormat(pboardType());
}

bool PreferredNetsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const auto source = decodeRow(data->data(pboardType()));
    // Stale or foreign data may name a row that is not there (any more).
    return source && moveRows({}, *source, 1, {}, row < 0 ? rowCount() : row);
}

Qt::DropActions PreferredNetsModel::supportedDragActions() const
{
    // With CopyAction the view does not delete the source row after the drop, because
    // dropMimeData() has already moved it.
    return Qt::CopyAction;
}

Qt::DropActions PreferredNetsModel::supportedDropActions() const
{
    // Matches the CopyAction drags carry, so the view lets them drop here.
    return Qt::CopyAction;
}
