#include "AvailableNetsPanel.h"

#include "DriverJobs.h"
#include "PaneCommon.h"
#include "PaneDriver.h"
#include "SignalBarDelegate.h"
#include "ui_VeltoAdaptorPane.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

int scanIntervalFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTO_PANE_SCAN_MS", &ok);
    return ok && ms > 0 ? ms : AvailableNetsPanel::kScanIntervalMs;
}

}  // namespace

AvailableNetsPanel::AvailableNetsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, QObject *parent) :
    QObject(parent), m_driver(driver), m_ui(ui), m_availableModel(new ScanListModel(this)),
    m_scanIntervalMs(scanIntervalFromEnvironment())
{
}

void AvailableNetsPanel::wireView()
{
    QTableView *table = m_ui->m_tblvAvailableNets;
    table->setModel(m_availableModel);
    table->horizontalHeader()->setSectionResizeMode(ScanListModel::NameColumn, QHeaderView::Stretch);
    for (int c = ScanListModel::NameColumn + 1; c < ScanListModel::ColumnCount; ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->setItemDelegateForColumn(ScanListModel::SignalColumn, new SignalBarDelegate(table));
    // Columns fit the rows on screen: measuring every row of a crowded
    // place's list at each scan held up the event loop.
    table->horizontalHeader()->setResizeContentsPrecision(0);
    // Rows of the table of networks in range are never dragged.
    table->setDragEnabled(false);
    pane::showRowsAtLeast(table, kRowsShown);

    // A bar without a range moves on its own: the scan gives no progress.
    m_ui->m_pbarScanBusy->setRange(0, 0);
    m_ui->m_pbarScanBusy->setAccessibleName(pane::localizedString(QT_TRANSLATE_NOOP("Velto", "ScanBusyName")));
    m_ui->m_txtScanStatus->setText(pane::localizedString(QT_TRANSLATE_NOOP("Velto", "Scanning")));
    // Their place is kept while hidden: the buttons beside them stay put.
    for (QWidget *busy :
         {static_cast<QWidget *>(m_ui->m_pbarScanBusy), static_cast<QWidget *>(m_ui->m_txtScanStatus)}) {
        QSizePolicy policy = busy->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        busy->setSizePolicy(policy);
    }
    showScanning();

    connect(m_ui->m_btnStartScan, &QPushButton::clicked, this, &AvailableNetsPanel::startHostScan);
    // A click, or a selection moved with the keyboard, counts as a row click.
    connect(table, &QTableView::clicked, this, &AvailableNetsPanel::availableNetTableWasClicked);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AvailableNetsPanel::availableNetTableWasClicked);
    // New scan results drop the chosen row without a word from the
    // selection model: Connect must not stay on for a row gone.
    connect(m_availableModel, &QAbstractItemModel::modelReset, this, [this] {
        if (pane::selectedRow(m_ui->m_tblvAvailableNets) < 0)
            setConnectEnabled(false);
    });
    connect(m_ui->m_btnAvailableNetConnect, &QPushButton::clicked, this,
            &AvailableNetsPanel::connectToSelectedAvailableNet);
    connect(table, &QTableView::doubleClicked, this, &AvailableNetsPanel::connectToSelectedAvailableNet);
    pane::onReturnKey(table, [this] { connectToSelectedAvailableNet(); });
}

const ScanListModel::Networks &AvailableNetsPanel::availableNets() const
{
    return m_availableModel->networks();
}

void AvailableNetsPanel::resetScan()
{
    m_bScanStarted = false;
    m_ui->m_btnStartScan->setEnabled(false);
    m_scanning.clear();
    showScanning();
}

void AvailableNetsPanel::setUnattached()
{
    setConnectEnabled(false);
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
    setConnectEnabled(false);
}

void AvailableNetsPanel::setConnectEnabled(bool enabled)
{
    ++m_connectDecision;
    m_connectWanted = enabled;
    m_ui->m_btnAvailableNetConnect->setEnabled(enabled && !m_connecting);
}

void AvailableNetsPanel::setConnecting(bool connecting)
{
    m_connecting = connecting;
    m_ui->m_btnAvailableNetConnect->setEnabled(m_connectWanted && !connecting);
}

void AvailableNetsPanel::scanStartedByRefresh(bool started)
{
    // The table shows the controller's list as last read: it goes with it.
    m_availableModel->setNetworks({});
    m_bScanStarted = true;
    m_ui->m_btnStartScan->setEnabled(false);
    const int scan = ++m_lastScan;
    m_scanning.insert(scan);
    showScanning();
    scanStarted(scan, started);
}

void AvailableNetsPanel::stopScan()
{
    if (m_bScanStarted) {
        m_bScanStarted = false;
        cancelScanTimer();
        scanEnded(m_lastScan);
    }
}

void AvailableNetsPanel::startHostScan()
{
    m_bScanStarted = true;
    m_ui->m_btnStartScan->setEnabled(false);
    const int scan = ++m_lastScan;
    m_scanning.insert(scan);
    showScanning();
    m_driver.post<bool>([](VeltoNIC &nic) { return pane::jobs::startScan(nic, /*clearList=*/false); }, this,
                        [this, scan](bool started) { scanStarted(scan, started); });
}

void AvailableNetsPanel::scanStarted(int scan, bool started)
{
    if (!m_scanning.count(scan))
        return;  // stopped before the driver had started it
    // A scan the driver did not take has nothing to wait for; its results
    // are read all the same, as they always were.
    if (!started)
        scanEnded(scan);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, scan, timer] { updateAvailableNetworks(scan, timer); });
    timer->start(m_scanIntervalMs);
    if (scan == m_lastScan) {
        m_scanTimer = timer;
        m_scanTimerScan = scan;
    }
}

void AvailableNetsPanel::cancelScanTimer()
{
    // Only the newest scan's: an older timer runs out as it always did.
    if (m_scanTimer && m_scanTimerScan == m_lastScan) {
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
        m_scanTimer = nullptr;
    }
}

void AvailableNetsPanel::updateAvailableNetworks(int scan, QTimer *timer)
{
    m_bScanStarted = false;
    timer->deleteLater();
    if (m_scanTimer == timer)
        m_scanTimer = nullptr;
    m_driver.post<pane::jobs::ScanRead>(&pane::jobs::readScan, this, [this, scan](pane::jobs::ScanRead read) {
        if (read.present) {
            m_driver.setSnapshot(read.snapshot);
            m_availableModel->addScan(read.snapshot.scanList);
            m_ui->m_btnStartScan->setEnabled(true);
        }
        scanEnded(scan);
        // The last of the scans running decides: an earlier one's table is
        // replaced by the next.
        if (!m_revealName.isEmpty() && !isScanning() && !showRevealed())
            m_revealName.clear();  // not in range: nothing to show
    });
}

void AvailableNetsPanel::scanEnded(int scan)
{
    m_scanning.erase(scan);
    showScanning();
}

void AvailableNetsPanel::showScanning()
{
    const bool scanning = isScanning();
    m_ui->m_pbarScanBusy->setVisible(scanning);
    m_ui->m_txtScanStatus->setVisible(scanning);
}

void AvailableNetsPanel::revealNetwork(const QString &name)
{
    m_revealName = name;
    // Shown now when the table has it and no scan is about to replace it;
    // else the next results decide.
    if (!isScanning())
        showRevealed();
}

bool AvailableNetsPanel::showRevealed()
{
    const ScanListModel::Networks &networks = m_availableModel->networks();
    for (size_t row = 0; row < networks.size(); ++row) {
        if (networks[row]->name() != m_revealName)
            continue;
        m_revealName.clear();
        m_ui->m_tblvAvailableNets->selectRow(int(row));
        emit networkRevealed(networks[row]);
        return true;
    }
    return false;
}

void AvailableNetsPanel::availableNetTableWasClicked()
{
    // Connect follows the card's presence; a later click, or the other
    // table, decides anew meanwhile.
    const unsigned decision = ++m_connectDecision;
    const bool rowSelected = pane::selectedRow(m_ui->m_tblvAvailableNets) >= 0;
    m_driver.post<bool>([](VeltoNIC &nic) { return nic.cardIsPresent(); }, this,
                        [this, decision, rowSelected](bool present) {
                            if (present && decision == m_connectDecision)
                                setConnectEnabled(rowSelected);
                        });
    emit tableClicked();
}

void AvailableNetsPanel::connectToSelectedAvailableNet()
{
    if (m_connecting)
        return;  // one connect at a time from the tables (a double click too)
    // Held for the whole operation: a sheet may open while the list changes.
    if (const std::shared_ptr<const ScanInfo> entry =
            m_availableModel->network(pane::selectedRow(m_ui->m_tblvAvailableNets)))
        emit connectRequested(entry);
}
