/*
 * Serves the scan list to a table view, one row per shared entry. setNetworks swaps the whole
 * vector inside a model reset, so views drop every old index. addScan also feeds the signal
 * history, so the row tooltips built from it include the newest scan. data() gives per-column text
 * for display and accessibility, a percent number for the signal bar, and a tooltip covering the
 * whole row once any scan is kept.
 */
#include "ScanListModel.h"

#include "PaneCommon.h"

#include "velto/ScanInfo.h"

#include <QCoreApplication>

ScanListModel::ScanListModel(QObject *parent) : QAbstractTableModel(parent)
{
}

std::shared_ptr<const ScanInfo> ScanListModel::network(int row) const
{
    // Rows outside the list give null, so data() needs only this one test: row -1 or row ==
    // rowCount() both return nullptr.
    return row >= 0 && row < rowCount() ? m_networks[size_t(row)] : nullptr;
}

void ScanListModel::setNetworks(Networks networks)
{
    // A reset, not row inserts or removals, because the whole vector is replaced and no earlier
    // index stays meaningful.
    beginResetModel();
    m_networks = std::move(networks);
    endResetModel();
}

void ScanListModel::addScan(Networks networks)
{
    // The history must be fed before the move below; in the other order it would record the
    // moved-from, empty vector.
    m_scanHistory.addScan(networks);
    setNetworks(std::move(networks));
}

QString ScanListModel::signalHistoryText(const QString &bssid) const
{
    QStringList seen;
    // One item per kept scan, oldest first. With three scans that saw the network only in the
    // first and third, the list is the first value, the not-seen text, then the third value, and
    // the count is 3.
    for (const std::optional<int32_t> &db : m_scanHistory.signalsOf(bssid))
        seen << (db ? NetProperties::signalStrengthPctStr(*db)
                    : pane::localizedString(QT_TRANSLATE_NOOP("Velto", "ScanNotSeen")));
    return pane::localizedString(QT_TRANSLATE_NOOP("Velto", "ScanSignalHistory"))
        .arg(QString::number(seen.size()), seen.join(QStringLiteral(", ")));
}

int ScanListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_networks.size());
}

int ScanListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScanListModel::data(const QModelIndex &index, int role) const
{
    const auto entry = index.isValid() ? network(index.row()) : nullptr;
    // Tested before the role filter below, which lets through only display and accessible text.
    // Every other cell returns an invalid variant here, which is how the bar delegate knows to
    // paint it plainly.
    if (entry && role == SignalPercentRole && index.column() == SignalColumn)
        return int(NetProperties::convertSignalStrengthDbToPercent(entry->signalStrengthDb()));
    // Over the whole row: which of two networks is steadier is a question
    // about rows.
    if (entry && role == Qt::ToolTipRole && m_scanHistory.scanCount() > 0)
        return signalHistoryText(entry->bssid());
    // Any other role, or a row with no entry, gets an empty variant.
    if (!entry || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (Column(index.column())) {
    case NameColumn:
        return entry->name();
    case TypeColumn:
        return entry->typeStr();
    case SignalColumn:
        return entry->signalStrengthPctStr();
    case ChannelColumn:
        return entry->channelStr();
    case SecurityColumn:
        return entry->privacyStr();
    // Not a real column; it falls through to the empty variant.
    case ColumnCount:
        break;
    }
    return {};
}

QVariant ScanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display keep the base class's answers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Translated in the pane's context, as the titles always were.
    switch (Column(section)) {
    case NameColumn:
        return QCoreApplication::translate("CVNVeltoPrefPane", "Network");
    case TypeColumn:
        return QCoreApplication::translate("CVNVeltoPrefPane", "Type");
    case SignalColumn:
        return QCoreApplication::translate("CVNVeltoPrefPane", "Signal");
    case ChannelColumn:
        return QCoreApplication::translate("CVNVeltoPrefPane", "Channel");
    case SecurityColumn:
        return QCoreApplication::translate("CVNVeltoPrefPane", "Security");
    case ColumnCount:
        break;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ScanListModel::flags(const QModelIndex &index) const
{
    // Enabled and selectable only; no drag or edit flags.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QStringList ScanListModel::mimeTypes() const
{
    // With no MIME types, the base class's mimeData() makes no drag data.
    return {};
}
