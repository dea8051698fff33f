// Networks in range: host scans and connecting to a network of the table.
#include "CVNVeltoPrefPane.h"

#include "NetTableModel.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

int selectedRow(const QTableView *table)
{
    const QModelIndexList rows = table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

void CVNVeltoPrefPane::startHostScan()
{
    m_bScanStarted = true;
    m_btnStartScan->setEnabled(false);
    m_veltoNIC->startScan();
    // One timer per scan: an earlier one still pending fires as well, and
    // m_scanTimer names only the newest (the one a cancel stops).
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] { updateAvailableNetworks(timer); });
    timer->start(m_scanIntervalMs);
    m_scanTimer = timer;
}

void CVNVeltoPrefPane::cancelScanTimer()
{
    if (m_scanTimer) {
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
        m_scanTimer = nullptr;
    }
}

void CVNVeltoPrefPane::updateAvailableNetworks(QTimer *timer)
{
    m_bScanStarted = false;
    timer->deleteLater();
    if (m_scanTimer == timer)
        m_scanTimer = nullptr;
    if (!m_veltoNIC->cardIsPresent())
        return;
    m_veltoNIC->updateScanList();
    // The controller's own list, shared: it changes only when we ask it to.
    m_availableNets = m_veltoNIC->scanList();
    reloadAvailableTable();
    m_btnStartScan->setEnabled(true);
}

void CVNVeltoPrefPane::reloadAvailableTable()
{
    if (m_availableModel)
        m_availableModel->reloadData();
}

void CVNVeltoPrefPane::availableNetTableWasClicked()
{
    if (m_veltoNIC->cardIsPresent())
        m_btnAvailableNetConnect->setEnabled(selectedRow(m_tblvAvailableNets) >= 0);
    m_btnPreferredNetConnect->setEnabled(false);
    m_btnPreferredNetProperties->setEnabled(false);
    m_btnPreferredNetRemove->setEnabled(false);
}

void CVNVeltoPrefPane::connectToSelectedAvailableNet()
{
    const int row = selectedRow(m_tblvAvailableNets);
    if (row < 0 || row >= int(m_availableNets->size()))
        return;
    // Held for the whole operation: a sheet may open while the list changes.
    const std::shared_ptr<ScanInfo> entry = m_availableNets->at(size_t(row));

    int found = -1;
    for (size_t i = 0; i < m_preferredNets.size(); ++i) {
        if (*m_preferredNets[i] == entry->name()) {
            found = int(i);
            break;
        }
    }

    if (found >= 0) {
        const std::shared_ptr<NetProperties> record = m_preferredNets[size_t(found)];
        if (entry->privacy() == PrivacyNONE || record->privacy() != PrivacyNONE) {
            m_veltoNIC->connectTo(*record);
            _movePrefNetFrom(found, 0);
        } else {
            // In range with WEP, stored without: the user completes the key.
            // What the entry held before is kept so that Cancel can undo it.
            const SavedNetProps atOpening = saveNetProps(record);
            record->setPrivacy(entry->privacy());
            _showPreferredNetPropertiesSheet(record, atOpening);
        }
        return;
    }

    auto record = std::make_shared<NetProperties>();
    record->setName(entry->name());
    record->setType(entry->type());
    record->setChannel(entry->channel());
    record->setAllowedChannels(m_veltoNIC->netProps()->allowedChannels());
    record->setPrivacy(entry->privacy());
    if (entry->privacy() == PrivacyWEP) {
        _showAvailableNetPropertiesSheet(record);
        return;
    }
    m_veltoNIC->connectTo(*record);
    m_preferredNets.insert(m_preferredNets.begin(), record);
    reloadPreferredTable();
    _savePrefNets();
}
