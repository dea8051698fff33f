#pragma once

#include "velto/PreferredNetworks.h"

#include <QAbstractTableModel>

/// The preferred networks in their order (row 0 most preferred), as the
/// drawer's table shows them. Rows are reordered by dragging them between
/// other rows: the drag carries the row number as data of type
/// "PrefNetPboardType"; a drop onto a row is refused.
class PreferredNetsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Drag data type of a row.
    static constexpr const char *kPrefNetPboardType = "PrefNetPboardType";
    enum Column { NameColumn, ColumnCount };

    explicit PreferredNetsModel(QObject *parent = nullptr);

    const PreferredNetworks::List &preferredNets() const { return m_preferredNets; }
    /// The record of `row`; null outside the list.
    std::shared_ptr<NetProperties> network(int row) const;
    /// The row of this very record (not of one named alike); -1 when none.
    int rowOf(const std::shared_ptr<NetProperties> &record) const;
    void setPreferredNets(PreferredNetworks::List list);
    void insertNetwork(int row, std::shared_ptr<NetProperties> record);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    /// Moves `count` rows to insertion position `destinationChild`, counted
    /// in the list before the move. A move to where the rows already are
    /// succeeds and changes nothing; false, and nothing changes, for rows or
    /// a position outside the list.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

    QStringList mimeTypes() const override;
    /// The first of the dragged rows.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    /// Moves the dragged row above `row` (below the last row for -1).
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    /// A copy, so that the view never removes the source row itself: the
    /// drop moves it.
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    /// After every successful moveRows, also one that left the order as it
    /// was, with its arguments (positions in the list before the move): the
    /// move is to be stored.
    void rowsReordered(int sourceRow, int count, int destinationChild);

private:
    PreferredNetworks::List m_preferredNets;
};
