#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class CVNVeltoPrefPane;
class QTableView;

/// One table of the pane as a Qt model. Rows, cell values and drag and drop
/// are the pane's (it is the data source of both its tables); this class
/// only translates between Qt's model calls and the pane's operations.
///
/// Each column is named by an identifier, the accessor of the row's record
/// whose value the cell shows ("name", "typeStr", ...).
class NetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString identifier;
        QString title;
    };

    NetTableModel(CVNVeltoPrefPane *pane, QTableView *table, QList<Column> columns, QObject *parent = nullptr);

    QTableView *table() const { return m_table; }
    QString columnIdentifier(int column) const;

    /// The table asks again for its rows (the list changed).
    void reloadData();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    // Qt's (row, parent) of a drop as the pane's (row, drop kind): a valid
    // parent is a drop onto that row; otherwise the drop lands above `row`,
    // or below the last row when row is -1.
    void dropTarget(int row, const QModelIndex &parent, int *targetRow, bool *onRow) const;

    CVNVeltoPrefPane *m_pane;
    QTableView *m_table;
    QList<Column> m_columns;
};
