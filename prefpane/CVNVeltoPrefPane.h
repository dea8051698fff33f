#pragma once

#include "velto/NetProperties.h"
#include "velto/PreferredNetworks.h"
#include "velto/VeltoNIC.h"

#include <velto/PaneBundle.h>
#include <velto/PreferencePane.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>
#include <memory>

class NetTableModel;
class PrefNetsDrawer;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class WepKeyFormatter;

namespace Ui {
class VeltoAdaptorPane;
class NetPropertiesSheet;
}

/// The "Velto Adaptor" preference pane: current status of the adaptor, its
/// information and settings, the networks in range, the preferred networks
/// (in a drawer, reorderable by dragging) and the network properties sheet.
///
/// The host constructs it, asks for mainView(), calls didSelect() when the
/// view has become visible and willUnselect() before it is hidden. All work
/// happens on the GUI thread; the status tick and the scan timers run on the
/// main event loop.
///
/// The class is one unit; its operations are spread over files by panel:
/// CVNVeltoPrefPane.cpp (lifecycle and status), PaneAdaptorSettings.cpp,
/// PaneAvailableNets.cpp, PanePreferredNets.cpp, PaneNetPropertiesSheet.cpp.
class CVNVeltoPrefPane : public velto::PreferencePane {
    Q_OBJECT
public:
    /// Strings bundle of the pane (table "Velto").
    static constexpr const char *kBundle = "VeltoAdaptor";
    /// Drag data type of a preferred-table row.
    static constexpr const char *kPrefNetPboardType = "PrefNetPboardType";
    static constexpr int kStatusIntervalMs = 1000;
    static constexpr int kScanIntervalMs = 5000;

    /// A modal alert: title, message, button titles (first is the default,
    /// chosen by Return). The result is the index of the chosen button.
    struct Alert {
        QString title;
        QString message;
        QStringList buttons;
    };
    using AlertRunner = std::function<int(const Alert &)>;

    /// bundle: the pane's own bundle, kept for its lifetime. hostWindow: the
    /// host's main window, parent of the window-modal sheet and alerts.
    /// Touches no widget and makes no driver call.
    CVNVeltoPrefPane(const velto::PaneBundle &bundle, QWidget *hostWindow, QObject *parent = nullptr);
    ~CVNVeltoPrefPane() override;

    /// Host lifecycle.
    void didSelect() override;
    void willUnselect() override;

    /// How long a host scan runs before its results are read. Tests shorten
    /// it; VELTO_PANE_SCAN_MS does the same for a whole host run.
    void setScanInterval(int ms) { m_scanIntervalMs = ms; }
    int scanInterval() const { return m_scanIntervalMs; }
    /// Replaces the message boxes (tests answer alerts through it).
    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }

    // State, for the host and tests.
    bool isDriverAttached() const { return m_bDriverAttatched; }
    bool isScanStarted() const { return m_bScanStarted; }
    const PreferredNetworks::List &preferredNets() const { return m_preferredNets; }
    const VeltoNIC::ScanList &availableNets() const { return *m_availableNets; }
    VeltoNIC &veltoNIC() { return *m_veltoNIC; }
    std::shared_ptr<NetProperties> pendingNetProps() const { return m_pendingNetProps; }
    QDialog *netPropertiesSheet() const { return m_sheetNetProperties; }
    PrefNetsDrawer *preferredNetsDrawer() const { return m_drwrProfiledNets; }
    WepKeyFormatter *wepKeyFormatter() const { return m_wepKeyFormatter; }
    bool isAdaptorChangePending() const;

    static const QColor &linkBadColor();
    static const QColor &linkGoodColor();

    /// The pane's localized text for key (table "Velto", fallback "default").
    static QString localizedString(const QString &key);

    // --- Table data source (both tables) and drag and drop (preferred) ---
    enum DropOperation { DropOn = 0, DropAbove = 1 };
    int numberOfRowsInTableView(const QTableView *table) const;
    QVariant tableViewObjectValue(const QTableView *table, const QString &columnIdentifier, int row) const;
    bool tableViewWriteRows(const QTableView *table, const QList<int> &rows, QMimeData *pasteboard) const;
    Qt::DropAction tableViewValidateDrop(const QTableView *table, const QMimeData *info, int row,
                                         DropOperation operation) const;
    bool tableViewAcceptDrop(const QTableView *table, const QMimeData *info, int row, DropOperation operation);
    /// Moves the record at `from` to insertion position `to` (counted in the
    /// list before the move); false, and nothing changes, for an index
    /// outside the list.
    bool _movePrefNetFrom(int from, int to);

public slots:
    // Status
    void updateCurrentStatus();
    // Available networks
    void startHostScan();
    void availableNetTableWasClicked();
    void connectToSelectedAvailableNet();
    // Preferred networks
    void togglePreferredNetworkDrawer();
    void preferredNetTableWasClicked();
    void connectToSelectedPreferredNet();
    void setPreferredNetProperties();
    void createPreferredNet();
    void removePreferredNet();
    // Adaptor settings
    void bandSelectionChanged();
    void toggleRadioState();
    void powerSaveModeChanged();
    void authenticationModeChanged();
    void multipleDomainControlChanged();
    void applyAdaptorSettings();
    void cancelAdaptorSettings();
    // Properties sheet
    void netPropSSIDChanged();
    void netPropTypeChanged();
    void netPropChannelChanged();
    void wepEnableChanged();
    void wepKeyLengthChanged();
    void wepKeyChanged();
    void wepKeyIndexEnableChanged();
    void wepKeyIndexChanged();
    void applyNetProperties();
    void cancelNetProperties();

public:
    void updateAdaptorSettings();

protected:
    /// The pane's view, built from its layouts (no parent; the host puts it
    /// into its window).
    QWidget *createMainView() override;

private:
    enum SheetKind { SheetNew, SheetPreferred };
    // What a preferred entry held when its sheet opened (Cancel restores it).
    struct SavedNetProps {
        Privacy privacy = PrivacyNONE;
        int32_t wepKeyIndex = 0;
        bool useWepKeyIndex = false;
        std::shared_ptr<NetProperties> keys;  // a copy holding the four keys
    };

    void wireView();
    int runAlert(const Alert &alert);

    void _setUnattached();
    void _setAttached();
    /// Attaches and shows the attached state, at most once at a time: the
    /// status refresh that _setAttached runs must not attach again when the
    /// connection is lost while the card's settings are read. A card that
    /// cannot be attached, or is lost again meanwhile, is shown as not
    /// attached until the next tick tries again.
    bool _attachOnce();
    void _setCurrName();
    void _setCurrType();
    void _setCurrChannel();
    void _setCurrLinkState();
    void _setInfoMacAddress();
    void _setInfoPrimaryFirmware();
    void _setInfoSecondaryFirmware();
    void _setInfoDriverVersion();
    void setLinkStateColor(const QColor &color);

    void updateAvailableNetworks(QTimer *timer);
    void cancelScanTimer();

    void _loadPrefNets();
    void _savePrefNets();
    void reloadPreferredTable();
    void reloadAvailableTable();

    void _loadFreqBandPopup(QComboBox *popup);
    void _loadPowerSaveModePopup(QComboBox *popup);
    void _loadAuthenticationModePopup(QComboBox *popup);
    void _loadMultipleDomainControlPopup(QComboBox *popup);

    void _loadNetTypePopup(QComboBox *popup);
    void _loadWepKeyLengthPopup(QComboBox *popup);
    void _loadWepKeyIndexPopup(QComboBox *popup);
    void _loadChannelPopup(QComboBox *popup, const std::shared_ptr<NetProperties::ChannelList> &allowedChannels);
    void _showNewNetPropertiesSheet(std::shared_ptr<NetProperties> record);
    void _showAvailableNetPropertiesSheet(std::shared_ptr<NetProperties> record);
    void _showPreferredNetPropertiesSheet(std::shared_ptr<NetProperties> record, const SavedNetProps &atOpening);
    static SavedNetProps saveNetProps(const std::shared_ptr<NetProperties> &record);
    static void restoreNetProps(NetProperties &record, const SavedNetProps &saved);
    void beginSheet(SheetKind kind);
    void sheetFinished(int returnCode);
    bool _setPendingWepKey();
    void _getNetPropSheetValues(NetProperties &record);
    void newNetPropsSheetDidEnd(int returnCode, std::shared_ptr<NetProperties> record);
    void prefNetPropsSheetDidEnd(int returnCode, std::shared_ptr<NetProperties> record);
    void showKeyOfPendingRecord(const std::shared_ptr<WEPKey> &key);
    void selectTypeItem(NetworkType type);
    void selectChannelItem(int32_t channel);

    // --- Fields ---
    std::shared_ptr<VeltoNIC::ScanList> m_availableNets;
    PreferredNetworks::List m_preferredNets;
    QTimer *m_statusTimer = nullptr;
    QPointer<QTimer> m_scanTimer;
    std::unique_ptr<VeltoNIC> m_veltoNIC;
    std::shared_ptr<NetProperties> m_pendingNetProps;
    WepKeyFormatter *m_wepKeyFormatter = nullptr;
    velto::PaneBundle m_veltoBundle;
    bool m_bDriverAttatched = false;
    bool m_bAttaching = false;
    bool m_bScanStarted = false;

    QLabel *m_txtCurrName = nullptr;
    QString m_strCurrName;
    QLabel *m_txtCurrType = nullptr;
    QString m_strCurrType;
    QLabel *m_txtCurrChannel = nullptr;
    QString m_strCurrChannel;
    QLabel *m_txtCurrLinkState = nullptr;
    QString m_strCurrLinkState;
    QProgressBar *m_pbarCurrSignalStrength = nullptr;
    QLabel *m_txtStatusMessage = nullptr;
    QString m_strStatusMessage;
    QTableView *m_tblvAvailableNets = nullptr;
    QPushButton *m_btnAvailableNetConnect = nullptr;
    QPushButton *m_btnShowPreferredNets = nullptr;
    QPushButton *m_btnStartScan = nullptr;
    QPushButton *m_btnAdaptorPropertiesApply = nullptr;
    QPushButton *m_btnAdaptorPropertiesCancel = nullptr;
    bool m_bRadioFreqBandChangePending = false;
    bool m_bRadioStateChangePending = false;
    bool m_bPowerSaveModeChangePending = false;
    bool m_bAuthenticationModeChangePending = false;
    bool m_bMdcChangePending = false;
    QCheckBox *m_btnRadioOn = nullptr;
    QComboBox *m_popRadioFreqBand = nullptr;
    QComboBox *m_popAdvAuthenticationMode = nullptr;
    QComboBox *m_popAdvPowerSaveMode = nullptr;
    QComboBox *m_popAdvMultipleDomainControl = nullptr;
    QLabel *m_txtInfoMacAddress = nullptr;
    QString m_strInfoMacAddress;
    QLabel *m_txtInfoPrimaryFirmware = nullptr;
    QString m_strInfoPrimaryFirmware;
    QLabel *m_txtInfoSecondaryFirmware = nullptr;
    QString m_strInfoSecondaryFirmware;
    QLabel *m_txtInfoDriverVersion = nullptr;
    QString m_strInfoDriverVersion;
    PrefNetsDrawer *m_drwrProfiledNets = nullptr;
    QTableView *m_tblvPreferredNets = nullptr;
    QPushButton *m_btnPreferredNetConnect = nullptr;
    QPushButton *m_btnPreferredNetProperties = nullptr;
    QPushButton *m_btnPreferredNetCreate = nullptr;
    QPushButton *m_btnPreferredNetRemove = nullptr;
    QDialog *m_sheetNetProperties = nullptr;
    QLineEdit *m_editNetName = nullptr;
    QComboBox *m_popNetType = nullptr;
    QComboBox *m_popNetChannel = nullptr;
    QPushButton *m_btnNetPropertiesCancel = nullptr;
    QPushButton *m_btnNetPropertiesApply = nullptr;
    QCheckBox *m_btnWepEnable = nullptr;
    QComboBox *m_popWepKeyLength = nullptr;
    QLineEdit *m_editWepKey = nullptr;
    QCheckBox *m_btnWepKeyIndexEnable = nullptr;
    QComboBox *m_popWepKeyIndex = nullptr;

    // Qt plumbing beside the fields above.
    QPointer<QWidget> m_view;
    std::unique_ptr<Ui::VeltoAdaptorPane> m_ui;
    std::unique_ptr<Ui::NetPropertiesSheet> m_sheetUi;
    NetTableModel *m_availableModel = nullptr;
    NetTableModel *m_preferredModel = nullptr;
    int m_scanIntervalMs = kScanIntervalMs;
    AlertRunner m_alertRunner;
    SheetKind m_sheetKind = SheetNew;
    SavedNetProps m_sheetSaved;  // preferred sheet: the entry at opening
};
