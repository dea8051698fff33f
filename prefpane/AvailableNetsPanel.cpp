#include "AvailableNetsPanel.h"

#include "PaneCommon.h"
#include "ScanListModel.h"
#include "ui_VeltoAdaptorPane.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

namespace {

int scanIntervalFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTO_PANE_SCAN_MS", &ok);
    return ok && ms > 0 ? ms : AvailableNetsPanel::kScanIntervalMs;
}

} // namespace

AvailableNetsPanel::AvailableNetsPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent)
    : QObject(parent)
    , m_veltoNIC(nic)
    , m_ui(ui)
    , m_availableModel(new ScanListModel(this))
    , m_scanIntervalMs(scanIntervalFromEnvironment())
{
}

void AvailableNetsPanel::wireView()
{
    QTableView *table = m_ui->m_tblvAvailableNets;
    table->setModel(m_availableModel);
    table->horizontalHeader()->setSectionResizeMode(ScanListModel::NameColumn, QHeaderView::Stretch);
    for (int c = ScanListModel::NameColumn + 1; c < ScanListModel::ColumnCount; ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Rows of the table of networks in range are never dragged.
    table->setDragEnabled(false);

    connect(m_ui->m_btnStartScan, &QPushButton::clicked, this, &AvailableNetsPanel::startHostScan);
    // A click, or a selection moved with the keyboard, counts as a row click.
    connect(table, &QTableView::clicked, this, &AvailableNetsPanel::availableNetTableWasClicked);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AvailableNetsPanel::availableNetTableWasClicked);
    connect(m_ui->m_btnAvailableNetConnect, &QPushButton::clicked, this,
            &AvailableNetsPanel::connectToSelectedAvailableNet);
    connect(table, &QTableView::doubleClicked, this, &AvailableNetsPanel::connectToSelectedAvailableNet);
}

const VeltoNIC::ScanList &AvailableNetsPanel::availableNets() const
{
    return m_availableModel->networks();
}

void AvailableNetsPanel::resetScan()
{
    m_bScanStarted = false;
    m_ui->m_btnStartScan->setEnabled(false);
}

void AvailableNetsPanel::setUnattached()
{
    m_ui->m_btnAvailableNetConnect->setEnabled(false);
    m_ui->m_tblvAvailableNets->setEnabled(false);
    m_ui->m_btnStartScan->setEnabled(false);
    stopScan();
}

void AvailableNetsPanel::setAttached()
{
    m_ui->m_tblvAvailableNets->setEnabled(true);
    m_ui->m_btnStartScan->setEnabled(false);
}

void AvailableNetsPanel::disableConnect()
{
    m_ui->m_btnAvailableNetConnect->setEnabled(false);
}

void AvailableNetsPanel::rescan()
{
    // The table shows the controller's list as last read: it goes with it.
    m_veltoNIC.clearScanList();
    m_availableModel->setNetworks({});
    startHostScan();
}

void AvailableNetsPanel::stopScan()
{
    if (m_bScanStarted) {
        m_bScanStarted = false;
        cancelScanTimer();
    }
}

void AvailableNetsPanel::startHostScan()
{
    m_bScanStarted = true;
    m_ui->m_btnStartScan->setEnabled(false);
    m_veltoNIC.startScan();
    // One timer per scan: an earlier one still pending fires as well, and
    // m_scanTimer names only the newest (the one a cancel stops).
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] { updateAvailableNetworks(timer); });
    timer->start(m_scanIntervalMs);
    m_scanTimer = timer;
}

void AvailableNetsPanel::cancelScanTimer()
{
    if (m_scanTimer) {
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
        m_scanTimer = nullptr;
    }
}

void AvailableNetsPanel::updateAvailableNetworks(QTimer *timer)
{
    m_bScanStarted = false;
    timer->deleteLater();
    if (m_scanTimer == timer)
        m_scanTimer = nullptr;
    if (!m_veltoNIC.cardIsPresent())
        return;
    m_veltoNIC.updateScanList();
    m_availableModel->setNetworks(*m_veltoNIC.scanList());
    m_ui->m_btnStartScan->setEnabled(true);
}

void AvailableNetsPanel::availableNetTableWasClicked()
{
    if (m_veltoNIC.cardIsPresent())
        m_ui->m_btnAvailableNetConnect->setEnabled(pane::selectedRow(m_ui->m_tblvAvailableNets) >= 0);
    emit tableClicked();
}

void AvailableNetsPanel::connectToSelectedAvailableNet()
{
    // Held for the whole operation: a sheet may open while the list changes.
    if (const std::shared_ptr<ScanInfo> entry = m_availableModel->network(pane::selectedRow(m_ui->m_tblvAvailableNets)))
        emit connectRequested(entry);
}
