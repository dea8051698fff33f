#pragma once

#include "ScanListModel.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <set>

class PaneDriver;
class QTimer;

namespace Ui {
class VeltoAdaptorPane;
}

/// The networks in range: host scans, whose results are read a scan
/// interval after they start, and their table. Connecting to one of them is
/// a matter of the preferred networks (connectRequested()).
///
/// Starting a scan and reading its results are driver jobs; a busy
/// indicator and "Scanning…" beside the scan button show that one runs.
class AvailableNetsPanel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kScanIntervalMs = 5000;
    /// Rows the table shows at the window's smallest size.
    static constexpr int kRowsShown = 6;

    /// The scan interval is VELTO_PANE_SCAN_MS when set, kScanIntervalMs
    /// otherwise.
    AvailableNetsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    /// Gives the table its model and connects the controls (once, with the view).
    void wireView();

    void setScanInterval(int ms) { m_scanIntervalMs = ms; }
    int scanInterval() const { return m_scanIntervalMs; }
    /// A scan waits for its results to be read.
    bool isScanStarted() const { return m_bScanStarted; }
    /// The busy indicator shows: a scan was started and its results are
    /// not shown yet.
    bool isScanning() const { return !m_scanning.empty(); }
    const ScanListModel::Networks &availableNets() const;

    /// No scan counted as running; the scan button waits for results.
    void resetScan();
    void setUnattached();
    void setAttached();
    /// A status refresh emptied the list of networks in range and started a
    /// scan (`started`: the driver took it): the table empties and the
    /// results are read a scan interval from now.
    void scanStartedByRefresh(bool started);
    /// A running scan is forgotten: its results are not read.
    void stopScan();
    /// The other table took the selection.
    void disableConnect();
    /// While a connect runs, Connect stays off.
    void setConnecting(bool connecting);
    /// Selects the network `name` in the table, now when it shows there and
    /// no scan runs, else once the scans running have ended
    /// (networkRevealed() then); results without it drop the request.
    void revealNetwork(const QString &name);

public slots:
    void startHostScan();
    void availableNetTableWasClicked();
    void connectToSelectedAvailableNet();

signals:
    /// A row was clicked or selected: the other table's row buttons go off.
    void tableClicked();
    /// Connect was pressed on a network in range.
    void connectRequested(std::shared_ptr<const ScanInfo> entry);
    /// A network asked for with revealNetwork() is selected in the table.
    void networkRevealed(std::shared_ptr<const ScanInfo> entry);

private:
    void scanStarted(int scan, bool started);
    void updateAvailableNetworks(int scan, QTimer *timer);
    void cancelScanTimer();
    void scanEnded(int scan);
    void showScanning();
    void setConnectEnabled(bool enabled);
    /// The revealed network's row selected; false when the table lacks it.
    bool showRevealed();

    PaneDriver &m_driver;
    Ui::VeltoAdaptorPane *const m_ui;
    ScanListModel *m_availableModel;
    // One timer per scan: an earlier one still pending fires as well, and
    // m_scanTimer names only the newest scan's (the one a cancel stops).
    QPointer<QTimer> m_scanTimer;
    int m_scanTimerScan = 0;
    int m_scanIntervalMs;
    bool m_bScanStarted = false;
    int m_lastScan = 0;
    // Scans whose results are not shown yet; a stopped scan leaves.
    std::set<int> m_scanning;
    // Connect: what the table's selection asks for, held off while a
    // connect runs; a presence check answers for the newest decision only.
    bool m_connectWanted = false;
    bool m_connecting = false;
    unsigned m_connectDecision = 0;
    // A network to reveal once the table shows it; empty for none.
    QString m_revealName;
};
