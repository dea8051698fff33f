#pragma once

#include "ScanSignalHistory.h"

#include "velto/VeltoNIC.h"

#include <QAbstractTableModel>

/// The networks in range as the table shows them: one row per entry of the
/// controller's scan list as last read, one column per value shown. Its rows
/// are never dragged.
class ScanListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, SignalColumn, ChannelColumn, SecurityColumn, ColumnCount };
    /// The signal column's value as a number, 0 to 100 (for its bar).
    static constexpr int SignalPercentRole = Qt::UserRole + 1;

    /// Copies of the controller's entries (NicSnapshot::scanList).
    using Networks = std::vector<std::shared_ptr<const ScanInfo>>;

    explicit ScanListModel(QObject *parent = nullptr);

    const Networks &networks() const { return m_networks; }
    /// The entry of `row`; null outside the list.
    std::shared_ptr<const ScanInfo> network(int row) const;
    /// The table shows `networks` from now on (the entries are shared).
    void setNetworks(Networks networks);
    /// A scan's results: shown, and kept among the last scans each row's
    /// tooltip reports.
    void addScan(Networks networks);
    const ScanSignalHistory &scanHistory() const { return m_scanHistory; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// None: no drag data is made of these rows.
    QStringList mimeTypes() const override;

private:
    QString signalHistoryText(const QString &bssid) const;

    Networks m_networks;
    ScanSignalHistory m_scanHistory;
};
