#pragma once

#include "AdaptorSettingsPanel.h"
#include "AvailableNetsPanel.h"
#include "CurrentStatusPanel.h"
#include "LinkHistoryPanel.h"
#include "NetPropertiesSheet.h"
#include "NotificationsOption.h"
#include "PaneCommon.h"
#include "PaneDriver.h"
#include "PreferredNetsModel.h"
#include "PreferredNetsPanel.h"

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/PreferredNetworks.h"

#include <velto/PaneBundle.h>
#include <velto/PreferencePane.h>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class PrefNetsDrawer;
class QDialog;
class QTranslator;
class WepKeyFormatter;

namespace Ui {
class VeltoAdaptorPane;
}

/// The "Velto Adaptor" preference pane: current status of the adaptor, its
/// information and settings, the networks in range, the preferred networks
/// (in a drawer, reorderable by dragging) and the network properties sheet.
///
/// Anchors (reveal()): "network:NAME" selects the network NAME in range and,
/// when its WEP key is not known, opens the properties sheet for it as
/// Connect does; the tray item asks for it so.
///
/// The host constructs it, asks for mainView(), calls didSelect() when the
/// view has become visible and willUnselect() before it is hidden. The
/// status tick and the scan timers run on the main event loop; the driver is
/// driven from a thread of its own (PaneDriver), so that the interface never
/// waits on it: every driver interaction is a job (pane::jobs) whose result
/// a panel shows when it arrives.
///
/// The pane holds the view's form, the adaptor's driver thread and one
/// object per panel, and passes what one panel has to tell another
/// (CVNVeltoPrefPane.cpp); the panels own their state and their controls'
/// behaviour: CurrentStatusPanel, AdaptorSettingsPanel, AvailableNetsPanel,
/// PreferredNetsPanel and NetPropertiesSheet (and NotificationsOption, the
/// tray item's notifications switch). Its actions are theirs.
class CVNVeltoPrefPane : public velto::PreferencePane {
    Q_OBJECT
public:
    /// Strings bundle of the pane (table "Velto").
    static constexpr const char *kBundle = pane::kBundle;
    /// Drag data type of a preferred-table row.
    static constexpr const char *kPrefNetPboardType = PreferredNetsModel::kPrefNetPboardType;
    static constexpr int kStatusIntervalMs = CurrentStatusPanel::kStatusIntervalMs;
    static constexpr int kScanIntervalMs = AvailableNetsPanel::kScanIntervalMs;

    using Alert = pane::Alert;
    using AlertRunner = pane::AlertRunner;

    /// bundle: the pane's own bundle, kept for its lifetime. hostWindow: the
    /// host's main window, parent of the window-modal sheet and alerts.
    /// Touches no widget and makes no driver call.
    CVNVeltoPrefPane(const velto::PaneBundle &bundle, QWidget *hostWindow, QObject *parent = nullptr);
    /// A driver call still in flight ends at once: the pane never waits for
    /// the driver, also not when it goes.
    ~CVNVeltoPrefPane() override;

    /// Host lifecycle.
    void didSelect() override;
    void willUnselect() override;

    /// How long a host scan runs before its results are read. Tests shorten
    /// it; VELTO_PANE_SCAN_MS does the same for a whole host run.
    void setScanInterval(int ms) { m_available->setScanInterval(ms); }
    void setStatusInterval(int ms);
    int scanInterval() const { return m_available->scanInterval(); }
    /// Replaces the message boxes (tests answer alerts through it).
    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }

    // State, for the host and tests.
    bool isDriverAttached() const { return m_status->isDriverAttached(); }
    bool isScanStarted() const { return m_available->isScanStarted(); }
    const PreferredNetworks::List &preferredNets() const { return m_preferred->preferredNets(); }
    const ScanListModel::Networks &availableNets() const { return m_available->availableNets(); }
    /// The adaptor controller as the last result the pane showed left it.
    const NicSnapshot &snapshot() const { return m_driver->snapshot(); }
    /// The driver thread: a job posted here runs after the pane's own.
    DriverSession &driverSession() { return m_driver->session(); }
    /// A driver job of the pane is running or waiting.
    bool isDriverBusy() const { return m_driver->isBusy(); }
    /// Busy indicators: a scan, a connect, an Apply.
    bool isScanning() const { return m_available->isScanning(); }
    bool isConnecting() const { return m_preferred->isConnecting(); }
    bool isApplyingSettings() const { return m_settings->isApplying(); }
    /// The record the open sheet edits; null when none is open.
    std::shared_ptr<NetProperties> pendingNetProps() const { return m_sheet ? m_sheet->pendingNetProps() : nullptr; }
    /// Null until the view is built.
    QDialog *netPropertiesSheet() const { return m_sheet; }
    PrefNetsDrawer *preferredNetsDrawer() const;
    /// The key field's formatter, made with the view.
    WepKeyFormatter *wepKeyFormatter() const { return m_sheet ? m_sheet->wepKeyFormatter() : nullptr; }
    bool isAdaptorChangePending() const { return m_settings->isAdaptorChangePending(); }
    /// The current status's link history and its chart.
    LinkHistoryPanel *linkHistory() const { return m_linkHistory.get(); }

    static const QColor &linkBadColor() { return CurrentStatusPanel::linkBadColor(); }
    static const QColor &linkGoodColor() { return CurrentStatusPanel::linkGoodColor(); }

    /// The pane's localized text for key (table "Velto", fallback "default").
    static QString localizedString(const QString &key) { return pane::localizedString(key); }

    /// Moves the record at `from` to insertion position `to` (counted in the
    /// list before the move); false, and nothing changes, for an index
    /// outside the list.
    bool _movePrefNetFrom(int from, int to) { return m_preferred->_movePrefNetFrom(from, to); }

public slots:
    // Status
    void updateCurrentStatus() { m_status->updateCurrentStatus(); }
    // Available networks
    void startHostScan() { m_available->startHostScan(); }
    void availableNetTableWasClicked() { m_available->availableNetTableWasClicked(); }
    void connectToSelectedAvailableNet() { m_available->connectToSelectedAvailableNet(); }
    // Preferred networks
    void togglePreferredNetworkDrawer();
    void preferredNetTableWasClicked() { m_preferred->preferredNetTableWasClicked(); }
    void connectToSelectedPreferredNet() { m_preferred->connectToSelectedPreferredNet(); }
    void setPreferredNetProperties() { m_preferred->setPreferredNetProperties(); }
    void createPreferredNet() { m_preferred->createPreferredNet(); }
    void removePreferredNet() { m_preferred->removePreferredNet(); }
    // Adaptor settings
    void bandSelectionChanged() { m_settings->bandSelectionChanged(); }
    void toggleRadioState() { m_settings->toggleRadioState(); }
    void powerSaveModeChanged() { m_settings->powerSaveModeChanged(); }
    void authenticationModeChanged() { m_settings->authenticationModeChanged(); }
    void multipleDomainControlChanged() { m_settings->multipleDomainControlChanged(); }
    void applyAdaptorSettings() { m_settings->applyAdaptorSettings(); }
    void cancelAdaptorSettings() { m_settings->cancelAdaptorSettings(); }
    // Properties sheet (made with the view)
    void netPropSSIDChanged() { onSheet(&NetPropertiesSheet::netPropSSIDChanged); }
    void netPropTypeChanged() { onSheet(&NetPropertiesSheet::netPropTypeChanged); }
    void netPropChannelChanged() { onSheet(&NetPropertiesSheet::netPropChannelChanged); }
    void wepEnableChanged() { onSheet(&NetPropertiesSheet::wepEnableChanged); }
    void wepKeyLengthChanged() { onSheet(&NetPropertiesSheet::wepKeyLengthChanged); }
    void wepKeyChanged() { onSheet(&NetPropertiesSheet::wepKeyChanged); }
    void wepKeyIndexEnableChanged() { onSheet(&NetPropertiesSheet::wepKeyIndexEnableChanged); }
    void wepKeyIndexChanged() { onSheet(&NetPropertiesSheet::wepKeyIndexChanged); }
    void applyNetProperties() { onSheet(&NetPropertiesSheet::applyNetProperties); }
    void cancelNetProperties() { onSheet(&NetPropertiesSheet::cancelNetProperties); }

public:
    void updateAdaptorSettings() { m_settings->updateAdaptorSettings(); }

signals:
    /// A status tick's (or the selection's attach's) result is shown.
    void statusShown();
    /// A connect or an Apply the user started has ended and its result is shown.
    void actionFinished();

protected:
    /// The pane's view, built from its layouts (no parent; the host puts it
    /// into its window).
    QWidget *createMainView() override;

private:
    void connectPanels();
    void revealAnchor(const QString &anchor);
    void connectSheet();
    void showAttached(const NicSnapshot &card);
    void showUnattached();
    pane::ActionReport statusAreaReport();
    int runAlert(const Alert &alert);
    void onSheet(void (NetPropertiesSheet::*action)())
    {
        if (m_sheet)
            (m_sheet->*action)();
    }

    // The layouts' translations, installed in the application from the
    // first view on; the last member to go, after the widgets.
    std::unique_ptr<QTranslator> m_formTranslations;
    std::unique_ptr<PaneDriver> m_driver;
    // The view's form: its widgets exist from createMainView() on.
    std::unique_ptr<Ui::VeltoAdaptorPane> m_ui;
    QPointer<QWidget> m_view;
    AlertRunner m_alertRunner;

    std::unique_ptr<CurrentStatusPanel> m_status;
    std::unique_ptr<AdaptorSettingsPanel> m_settings;
    std::unique_ptr<AvailableNetsPanel> m_available;
    std::unique_ptr<PreferredNetsPanel> m_preferred;
    std::unique_ptr<LinkHistoryPanel> m_linkHistory;
    std::unique_ptr<NotificationsOption> m_notifications;
    QPointer<NetPropertiesSheet> m_sheet;  // a child of the view
    bool m_firstStatusPending = false;
};
