#pragma once

#include "velto/VeltoNIC.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;
class ScanListModel;

namespace Ui {
class VeltoAdaptorPane;
}

/// The networks in range: host scans, whose results are read a scan
/// interval after they start, and their table. Connecting to one of them is
/// a matter of the preferred networks (connectRequested()).
class AvailableNetsPanel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kScanIntervalMs = 5000;

    /// The scan interval is VELTO_PANE_SCAN_MS when set, kScanIntervalMs
    /// otherwise.
    AvailableNetsPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    /// Gives the table its model and connects the controls (once, with the view).
    void wireView();

    void setScanInterval(int ms) { m_scanIntervalMs = ms; }
    int scanInterval() const { return m_scanIntervalMs; }
    bool isScanStarted() const { return m_bScanStarted; }
    const VeltoNIC::ScanList &availableNets() const;

    /// No scan counted as running; the scan button waits for results.
    void resetScan();
    void setUnattached();
    void setAttached();
    /// Forgets the networks found so far and scans anew.
    void rescan();
    /// A running scan is forgotten: its results are not read.
    void stopScan();
    /// The other table took the selection.
    void disableConnect();

public slots:
    void startHostScan();
    void availableNetTableWasClicked();
    void connectToSelectedAvailableNet();

signals:
    /// A row was clicked or selected: the other table's row buttons go off.
    void tableClicked();
    /// Connect was pressed on a network in range.
    void connectRequested(std::shared_ptr<ScanInfo> entry);

private:
    void updateAvailableNetworks(QTimer *timer);
    void cancelScanTimer();

    VeltoNIC &m_veltoNIC;
    Ui::VeltoAdaptorPane *const m_ui;
    ScanListModel *m_availableModel;
    QPointer<QTimer> m_scanTimer;
    int m_scanIntervalMs;
    bool m_bScanStarted = false;
};
