#include "ScanListModel.h"

#include "velto/ScanInfo.h"

#include <QCoreApplication>

ScanListModel::ScanListModel(QObject *parent) : QAbstractTableModel(parent)
{
}

std::shared_ptr<const ScanInfo> ScanListModel::network(int row) const
{
    return row >= 0 && row < rowCount() ? m_networks[size_t(row)] : nullptr;
}

void ScanListModel::setNetworks(Networks networks)
{
    beginResetModel();
    m_networks = std::move(networks);
    endResetModel();
}

int ScanListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_networks.size());
}

int ScanListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScanListModel::data(const QModelIndex &index, int role) const
{
    const auto entry = index.isValid() ? network(index.row()) : nullptr;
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
    case ColumnCount:
        break;
    }
    return {};
}

QVariant ScanListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QStringList ScanListModel::mimeTypes() const
{
    return {};
}
