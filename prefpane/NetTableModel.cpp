/*
 * Adapts one of the pane's tables to Qt's model and view, keeping no rows of its own. Every row
 * count, cell value, drag payload and drop decision is forwarded to the pane together with the
 * table pointer, which is how the pane tells its two tables apart. Columns are fixed at
 * construction and turn a column index into the identifier the pane resolves for a cell. Drops
 * pass through dropTarget, which turns Qt's (row, parent) into a target row and a drop kind before
 * the pane validates or accepts them. After the pane's list changes, reloadData must be called so
 * the views ask again.
 */
#include "NetTableModel.h"

#include "CVNVeltoPrefPane.h"

#include <QMimeData>

#include <algorithm>

NetTableModel::NetTableModel(CVNVeltoPrefPane *pane, QTableView *table, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_pane(pane)
    , m_table(table)
    , m_columns(std::move(columns))
{
}

QString NetTableModel::columnIdentifier(int column) const
{
    // A column outside the list gives an empty identifier instead of failing.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).identifier : QString();
}

void NetTableModel::reloadData()
{
    // The reset is empty because the model caches nothing; beginning and ending it is enough to
    // make the views drop their rows and query the pane afresh.
    beginResetModel();
    endResetModel();
}

int NetTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : m_pane->numberOfRowsInTableView(m_table);
}

int NetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant NetTableModel::data(const QModelIndex &index, int role) const
{
    // Only display and accessible text come from the pane; any other role gets an empty variant,
    // so the view falls back to its defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return m_pane->tableViewObjectValue(m_table, columnIdentifier(index.column()), index.row());
}

QVariant NetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags NetTableModel::flags(const QModelIndex &index) const
{
    // Rows take no drop onto themselves; the table itself (the space
    // between rows) takes drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList NetTableModel::mimeTypes() const
{
    return {QString::fromLatin1(CVNVeltoPrefPane::kPrefNetPboardType)};
}

QMimeData *NetTableModel::mimeData(const QModelIndexList &indexes) const
{
    // A selected row gives one index per column, so the rows are deduplicated: row 2 across 4
    // columns is four indexes but a single entry.
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    // Sorted so that the pane writes the rows in table order, whatever order they were selected
    // in.
    std::sort(rows.begin(), rows.end());
    auto *data = new QMimeData;
    // If the pane writes nothing, no drag starts: the payload is deleted here and null is
    // returned.
    if (!m_pane->tableViewWriteRows(m_table, rows, data)) {
        delete data;
        return nullptr;
    }
    return data;
}

void NetTableModel::dropTarget(int row, const QModelIndex &parent, int *targetRow, bool *onRow) const
{
    *onRow = parent.isValid();
    if (*onRow)
        *targetRow = parent.row();
    else
        *targetRow = row < 0 ? rowCount() : row;
}

bool NetTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                    const QModelIndex &parent) const
{
    int target = 0;
    bool onRow = false;
    dropTarget(row, parent, &target, &onRow);
    // Any action other than IgnoreAction from the pane counts as a valid drop.
    return m_pane->tableViewValidateDrop(m_table, data, target,
                                         onRow ? CVNVeltoPrefPane::DropOn : CVNVeltoPrefPane::DropAbove)
        != Qt::IgnoreAction;
}

bool NetTableModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent)
{
    int target = 0;
    bool onRow = false;
    dropTarget(row, parent, &target, &onRow);
    // The pane carries out the drop, and its result is what Qt sees as success or failure.
    return m_pane->tableViewAcceptDrop(m_table, data, target,
                                       onRow ? CVNVeltoPrefPane::DropOn : CVNVeltoPrefPane::DropAbove);
}

Qt::DropActions NetTableModel::supportedDragActions() const
{
    // A copy, so that the view never removes the source row itself: the
    // pane moves the record.
    return Qt::CopyAction;
}

Qt::DropActions NetTableModel::supportedDropActions() const
{
    // Copy only, the same action drags offer, so the table takes its own drags.
    return Qt::CopyAction;
}
