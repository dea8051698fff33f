// Lifecycle of the pane, the switch between the attached and unattached
// presentation, the current-status and adaptor-information texts and the
// once-a-second status tick.
#include "CVNVeltoPrefPane.h"

#include "NetTableModel.h"
#include "PrefNetsDrawer.h"
#include "WepKeyFormatter.h"
#include "ui_NetPropertiesSheet.h"
#include "ui_VeltoAdaptorPane.h"

#include "velto/LocalizedStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

const QString kNone = QStringLiteral("None");

int scanIntervalFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTO_PANE_SCAN_MS", &ok);
    return ok && ms > 0 ? ms : CVNVeltoPrefPane::kScanIntervalMs;
}

} // namespace

CVNVeltoPrefPane::CVNVeltoPrefPane(const velto::PaneBundle &bundle, QWidget *hostWindow, QObject *parent)
    : velto::PreferencePane(bundle, hostWindow, parent)
    , m_availableNets(std::make_shared<VeltoNIC::ScanList>())
    , m_veltoNIC(std::make_unique<VeltoNIC>())
    , m_wepKeyFormatter(new WepKeyFormatter(this))
    , m_veltoBundle(bundle)
    , m_strCurrName(kNone)
    , m_strCurrType(kNone)
    , m_strCurrChannel(kNone)
    , m_strCurrLinkState(kNone)
    , m_scanIntervalMs(scanIntervalFromEnvironment())
{
}

CVNVeltoPrefPane::~CVNVeltoPrefPane()
{
    // The view's widgets send signals to this object while they are being
    // destroyed: they must go while the pane is still whole.
    discardMainView();
}

const QColor &CVNVeltoPrefPane::linkBadColor()
{
    static const QColor color = QColor::fromRgbF(0.5f, 0.0f, 0.0f, 1.0f);
    return color;
}

const QColor &CVNVeltoPrefPane::linkGoodColor()
{
    static const QColor color = QColor::fromRgbF(0.0f, 0.25f, 0.5f, 1.0f);
    return color;
}

QString CVNVeltoPrefPane::localizedString(const QString &key)
{
    return velto::LocalizedStrings::lookup(QString::fromLatin1(kBundle), QStringLiteral("Velto"), key,
                                           QStringLiteral("default"));
}

QWidget *CVNVeltoPrefPane::createMainView()
{
    auto *view = new QWidget;
    m_ui = std::make_unique<Ui::VeltoAdaptorPane>();
    m_ui->setupUi(view);
    m_view = view;

    m_txtCurrName = m_ui->m_txtCurrName;
    m_txtCurrType = m_ui->m_txtCurrType;
    m_txtCurrChannel = m_ui->m_txtCurrChannel;
    m_txtCurrLinkState = m_ui->m_txtCurrLinkState;
    m_pbarCurrSignalStrength = m_ui->m_pbarCurrSignalStrength;
    m_txtStatusMessage = m_ui->m_txtStatusMessage;
    m_tblvAvailableNets = m_ui->m_tblvAvailableNets;
    m_btnAvailableNetConnect = m_ui->m_btnAvailableNetConnect;
    m_btnShowPreferredNets = m_ui->m_btnShowPreferredNets;
    m_btnStartScan = m_ui->m_btnStartScan;
    m_btnAdaptorPropertiesApply = m_ui->m_btnAdaptorPropertiesApply;
    m_btnAdaptorPropertiesCancel = m_ui->m_btnAdaptorPropertiesCancel;
    m_btnRadioOn = m_ui->m_btnRadioOn;
    m_popRadioFreqBand = m_ui->m_popRadioFreqBand;
    m_popAdvAuthenticationMode = m_ui->m_popAdvAuthenticationMode;
    m_popAdvPowerSaveMode = m_ui->m_popAdvPowerSaveMode;
    m_popAdvMultipleDomainControl = m_ui->m_popAdvMultipleDomainControl;
    m_txtInfoMacAddress = m_ui->m_txtInfoMacAddress;
    m_txtInfoPrimaryFirmware = m_ui->m_txtInfoPrimaryFirmware;
    m_txtInfoSecondaryFirmware = m_ui->m_txtInfoSecondaryFirmware;
    m_txtInfoDriverVersion = m_ui->m_txtInfoDriverVersion;
    m_drwrProfiledNets = m_ui->m_drwrProfiledNets;
    m_tblvPreferredNets = m_ui->m_tblvPreferredNets;
    m_btnPreferredNetConnect = m_ui->m_btnPreferredNetConnect;
    m_btnPreferredNetProperties = m_ui->m_btnPreferredNetProperties;
    m_btnPreferredNetCreate = m_ui->m_btnPreferredNetCreate;
    m_btnPreferredNetRemove = m_ui->m_btnPreferredNetRemove;

    // The sheet is a window-modal dialog of the window the view lives in.
    m_sheetNetProperties = new QDialog(view);
    m_sheetUi = std::make_unique<Ui::NetPropertiesSheet>();
    m_sheetUi->setupUi(m_sheetNetProperties);
    m_sheetNetProperties->setWindowModality(Qt::WindowModal);
    m_editNetName = m_sheetUi->m_editNetName;
    m_popNetType = m_sheetUi->m_popNetType;
    m_popNetChannel = m_sheetUi->m_popNetChannel;
    m_btnNetPropertiesCancel = m_sheetUi->m_btnNetPropertiesCancel;
    m_btnNetPropertiesApply = m_sheetUi->m_btnNetPropertiesApply;
    m_btnWepEnable = m_sheetUi->m_btnWepEnable;
    m_popWepKeyLength = m_sheetUi->m_popWepKeyLength;
    m_editWepKey = m_sheetUi->m_editWepKey;
    m_btnWepKeyIndexEnable = m_sheetUi->m_btnWepKeyIndexEnable;
    m_popWepKeyIndex = m_sheetUi->m_popWepKeyIndex;

    m_availableModel = new NetTableModel(this, m_tblvAvailableNets,
                                         {{QStringLiteral("name"), tr("Network")},
                                          {QStringLiteral("typeStr"), tr("Type")},
                                          {QStringLiteral("signalStrengthPctStr"), tr("Signal")},
                                          {QStringLiteral("channelStr"), tr("Channel")},
                                          {QStringLiteral("privacyStr"), tr("Security")}},
                                         this);
    m_tblvAvailableNets->setModel(m_availableModel);
    m_tblvAvailableNets->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < m_availableModel->columnCount(); ++c)
        m_tblvAvailableNets->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Rows of the table of networks in range are never dragged.
    m_tblvAvailableNets->setDragEnabled(false);

    m_preferredModel = new NetTableModel(this, m_tblvPreferredNets, {{QStringLiteral("name"), tr("Network")}}, this);
    m_tblvPreferredNets->setModel(m_preferredModel);

    wireView();
    return view;
}

void CVNVeltoPrefPane::wireView()
{
    connect(m_btnStartScan, &QPushButton::clicked, this, &CVNVeltoPrefPane::startHostScan);
    // A click, or a selection moved with the keyboard, counts as a row click.
    connect(m_tblvAvailableNets, &QTableView::clicked, this, &CVNVeltoPrefPane::availableNetTableWasClicked);
    connect(m_tblvAvailableNets->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CVNVeltoPrefPane::availableNetTableWasClicked);
    connect(m_btnAvailableNetConnect, &QPushButton::clicked, this, &CVNVeltoPrefPane::connectToSelectedAvailableNet);
    connect(m_tblvAvailableNets, &QTableView::doubleClicked, this, &CVNVeltoPrefPane::connectToSelectedAvailableNet);
    connect(m_btnShowPreferredNets, &QPushButton::clicked, this, &CVNVeltoPrefPane::togglePreferredNetworkDrawer);
    connect(m_tblvPreferredNets, &QTableView::clicked, this, &CVNVeltoPrefPane::preferredNetTableWasClicked);
    connect(m_tblvPreferredNets->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CVNVeltoPrefPane::preferredNetTableWasClicked);
    connect(m_btnPreferredNetConnect, &QPushButton::clicked, this, &CVNVeltoPrefPane::connectToSelectedPreferredNet);
    connect(m_tblvPreferredNets, &QTableView::doubleClicked, this, &CVNVeltoPrefPane::connectToSelectedPreferredNet);
    connect(m_btnPreferredNetProperties, &QPushButton::clicked, this, &CVNVeltoPrefPane::setPreferredNetProperties);
    connect(m_btnPreferredNetCreate, &QPushButton::clicked, this, &CVNVeltoPrefPane::createPreferredNet);
    connect(m_btnPreferredNetRemove, &QPushButton::clicked, this, &CVNVeltoPrefPane::removePreferredNet);

    // activated: a choice by the user, also of the item already shown.
    connect(m_popRadioFreqBand, &QComboBox::activated, this, &CVNVeltoPrefPane::bandSelectionChanged);
    connect(m_btnRadioOn, &QCheckBox::clicked, this, &CVNVeltoPrefPane::toggleRadioState);
    connect(m_popAdvPowerSaveMode, &QComboBox::activated, this, &CVNVeltoPrefPane::powerSaveModeChanged);
    connect(m_popAdvAuthenticationMode, &QComboBox::activated, this, &CVNVeltoPrefPane::authenticationModeChanged);
    connect(m_popAdvMultipleDomainControl, &QComboBox::activated, this,
            &CVNVeltoPrefPane::multipleDomainControlChanged);
    connect(m_btnAdaptorPropertiesApply, &QPushButton::clicked, this, &CVNVeltoPrefPane::applyAdaptorSettings);
    connect(m_btnAdaptorPropertiesCancel, &QPushButton::clicked, this, &CVNVeltoPrefPane::cancelAdaptorSettings);

    connect(m_editNetName, &QLineEdit::editingFinished, this, &CVNVeltoPrefPane::netPropSSIDChanged);
    connect(m_popNetType, &QComboBox::activated, this, &CVNVeltoPrefPane::netPropTypeChanged);
    connect(m_popNetChannel, &QComboBox::activated, this, &CVNVeltoPrefPane::netPropChannelChanged);
    connect(m_btnWepEnable, &QCheckBox::clicked, this, &CVNVeltoPrefPane::wepEnableChanged);
    connect(m_popWepKeyLength, &QComboBox::activated, this, &CVNVeltoPrefPane::wepKeyLengthChanged);
    connect(m_editWepKey, &QLineEdit::returnPressed, this, &CVNVeltoPrefPane::wepKeyChanged);
    connect(m_btnWepKeyIndexEnable, &QCheckBox::clicked, this, &CVNVeltoPrefPane::wepKeyIndexEnableChanged);
    connect(m_popWepKeyIndex, &QComboBox::activated, this, &CVNVeltoPrefPane::wepKeyIndexChanged);
    connect(m_btnNetPropertiesApply, &QPushButton::clicked, this, &CVNVeltoPrefPane::applyNetProperties);
    connect(m_btnNetPropertiesCancel, &QPushButton::clicked, this, &CVNVeltoPrefPane::cancelNetProperties);
    // Escape or the window's close button cancel like the Cancel button.
    connect(m_sheetNetProperties, &QDialog::finished, this, &CVNVeltoPrefPane::sheetFinished);
}

int CVNVeltoPrefPane::runAlert(const Alert &alert)
{
    if (m_alertRunner)
        return m_alertRunner(alert);
    QWidget *parent = hostWindow() ? hostWindow() : m_view.data();
    QMessageBox box(QMessageBox::Warning, alert.title, alert.message, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        // The first button is the default: Return chooses it.
        auto *b = box.addButton(alert.buttons.at(i), i == 0 ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons.append(b);
        if (i == 0) {
            box.setDefaultButton(static_cast<QPushButton *>(b));
            box.setEscapeButton(b);
        }
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? 0 : int(chosen);
}

// ---------------------------------------------------------------- lifecycle

void CVNVeltoPrefPane::didSelect()
{
    if (!mainView())
        return;

    // 1, 2: the current status starts empty.
    m_txtCurrName->setText(kNone);
    m_txtCurrChannel->setText(kNone);
    m_txtCurrLinkState->setText(kNone);
    setLinkStateColor(linkBadColor());
    m_txtCurrType->setText(kNone);
    m_pbarCurrSignalStrength->setValue(0);
    m_txtStatusMessage->setText(QString());
    // 3
    m_bScanStarted = false;
    m_btnStartScan->setEnabled(false);
    // 4 to 6: double clicks are wired once with the view (wireView and the
    // table signals below); the preferred table takes drags of its own rows.
    _loadPrefNets();
    m_tblvPreferredNets->setDragEnabled(true);
    m_tblvPreferredNets->setAcceptDrops(true);
    m_tblvPreferredNets->setDragDropMode(QAbstractItemView::DragDrop);
    m_tblvPreferredNets->setDragDropOverwriteMode(false);
    m_tblvPreferredNets->setDefaultDropAction(Qt::CopyAction);
    m_tblvPreferredNets->setDropIndicatorShown(true);
    // 7
    m_btnPreferredNetCreate->setEnabled(true);
    m_btnPreferredNetRemove->setEnabled(false);
    m_btnPreferredNetProperties->setEnabled(false);
    m_btnPreferredNetConnect->setEnabled(false);
    // 8
    _loadNetTypePopup(m_popNetType);
    _loadWepKeyLengthPopup(m_popWepKeyLength);
    _loadWepKeyIndexPopup(m_popWepKeyIndex);
    m_editWepKey->setValidator(m_wepKeyFormatter);
    // 9
    m_btnAdaptorPropertiesApply->setEnabled(false);
    m_btnAdaptorPropertiesCancel->setEnabled(false);
    m_bRadioFreqBandChangePending = false;
    m_bRadioStateChangePending = false;
    m_bPowerSaveModeChangePending = false;
    m_bAuthenticationModeChangePending = false;
    m_bMdcChangePending = false;
    // 10
    _loadFreqBandPopup(m_popRadioFreqBand);
    m_popRadioFreqBand->setCurrentIndex(m_popRadioFreqBand->findText(VeltoNIC::freqBandStr(FreqBandB)));
    _loadPowerSaveModePopup(m_popAdvPowerSaveMode);
    _loadAuthenticationModePopup(m_popAdvAuthenticationMode);
    _loadMultipleDomainControlPopup(m_popAdvMultipleDomainControl);
    // 11
    m_txtInfoMacAddress->setText(kNone);
    m_txtInfoPrimaryFirmware->setText(kNone);
    m_txtInfoSecondaryFirmware->setText(kNone);
    m_txtInfoDriverVersion->setText(kNone);
    // 12, 13
    _setUnattached();
    _attachOnce();
    // 14
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        connect(m_statusTimer, &QTimer::timeout, this, &CVNVeltoPrefPane::updateCurrentStatus);
    }
    m_statusTimer->start(kStatusIntervalMs);
    // 15
    m_veltoNIC->clearScanList();
    startHostScan();

    emit firstStatusShown();
}

void CVNVeltoPrefPane::willUnselect()
{
    if (!m_view)
        return;
    m_drwrProfiledNets->closeNow();
    m_btnShowPreferredNets->setText(localizedString(QStringLiteral("ButtonLabelOpenPreferredNetDrawer")));
    if (m_statusTimer)
        m_statusTimer->stop();
    if (m_bScanStarted) {
        m_bScanStarted = false;
        cancelScanTimer();
    }
    // An open sheet ends as cancelled: its record must not stay half edited.
    if (m_sheetNetProperties->isVisible())
        cancelNetProperties();
    m_veltoNIC->detachFromDriver();
}

void CVNVeltoPrefPane::_setUnattached()
{
    m_btnAvailableNetConnect->setEnabled(false);
    m_tblvAvailableNets->setEnabled(false);
    m_btnStartScan->setEnabled(false);
    m_btnPreferredNetConnect->setEnabled(false);
    m_tblvPreferredNets->setEnabled(false);

    m_txtCurrName->setText(kNone);
    m_txtCurrChannel->setText(kNone);
    m_txtCurrLinkState->setText(kNone);
    m_txtCurrType->setText(kNone);
    m_txtStatusMessage->setText(localizedString(QStringLiteral("NoDeviceAttached")));
    m_pbarCurrSignalStrength->setValue(0);

    m_popRadioFreqBand->setEnabled(false);
    m_btnRadioOn->setEnabled(false);
    m_popAdvPowerSaveMode->setEnabled(false);
    m_popAdvAuthenticationMode->setEnabled(false);
    m_popAdvMultipleDomainControl->setEnabled(false);

    m_txtInfoMacAddress->setText(kNone);
    m_txtInfoPrimaryFirmware->setText(kNone);
    m_txtInfoSecondaryFirmware->setText(kNone);
    m_txtInfoDriverVersion->setText(kNone);

    if (m_bScanStarted) {
        m_bScanStarted = false;
        cancelScanTimer();
    }
}

bool CVNVeltoPrefPane::_attachOnce()
{
    if (m_bAttaching)
        return false;
    m_bAttaching = true;
    m_bDriverAttatched = m_veltoNIC->attachToDriver();
    if (m_bDriverAttatched)
        _setAttached();
    m_bAttaching = false;
    if (m_bDriverAttatched && !m_veltoNIC->connectionIsOpen())
        m_bDriverAttatched = false;  // lost again while its settings were read
    if (!m_bDriverAttatched)
        _setUnattached();
    return m_bDriverAttatched;
}

void CVNVeltoPrefPane::_setAttached()
{
    m_tblvAvailableNets->setEnabled(true);
    m_btnStartScan->setEnabled(false);
    m_tblvPreferredNets->setEnabled(true);
    m_txtStatusMessage->setText(QString());
    m_popRadioFreqBand->setEnabled(m_veltoNIC->cardType() == CardTypeDualBand);
    m_btnRadioOn->setEnabled(true);
    m_popAdvPowerSaveMode->setEnabled(true);
    m_popAdvAuthenticationMode->setEnabled(true);
    // The multiple-domain control mode is shown but never changed here.
    updateAdaptorSettings();
    updateCurrentStatus();
    m_veltoNIC->clearScanList();
    startHostScan();
}

// ------------------------------------------------------------ text refreshes

void CVNVeltoPrefPane::_setCurrName()
{
    m_strCurrName = m_veltoNIC->netProps()->name();
    m_txtCurrName->setText(m_strCurrName);
}

void CVNVeltoPrefPane::_setCurrType()
{
    m_strCurrType = m_veltoNIC->netProps()->typeStr();
    m_txtCurrType->setText(m_strCurrType);
}

void CVNVeltoPrefPane::_setCurrChannel()
{
    m_strCurrChannel = m_veltoNIC->netProps()->channelStr();
    m_txtCurrChannel->setText(m_strCurrChannel);
}

void CVNVeltoPrefPane::_setCurrLinkState()
{
    m_strCurrLinkState = m_veltoNIC->netProps()->linkStateStr();
    m_txtCurrLinkState->setText(m_strCurrLinkState);
}

void CVNVeltoPrefPane::_setInfoMacAddress()
{
    m_strInfoMacAddress = m_veltoNIC->cardMacAddress();
    m_txtInfoMacAddress->setText(m_strInfoMacAddress);
}

void CVNVeltoPrefPane::_setInfoPrimaryFirmware()
{
    m_strInfoPrimaryFirmware = m_veltoNIC->cardPrimaryFirmwareStr();
    m_txtInfoPrimaryFirmware->setText(m_strInfoPrimaryFirmware);
}

void CVNVeltoPrefPane::_setInfoSecondaryFirmware()
{
    m_strInfoSecondaryFirmware = m_veltoNIC->cardSecondaryFirmwareStr();
    m_txtInfoSecondaryFirmware->setText(m_strInfoSecondaryFirmware);
}

void CVNVeltoPrefPane::_setInfoDriverVersion()
{
    m_strInfoDriverVersion = m_veltoNIC->driverVersion();
    m_txtInfoDriverVersion->setText(m_strInfoDriverVersion);
}

void CVNVeltoPrefPane::setLinkStateColor(const QColor &color)
{
    QPalette palette = m_txtCurrLinkState->palette();
    palette.setColor(QPalette::WindowText, color);
    m_txtCurrLinkState->setPalette(palette);
}

// -------------------------------------------------------------- status tick

void CVNVeltoPrefPane::updateCurrentStatus()
{
    // No status polling of the driver while a scan runs.
    if (m_bScanStarted)
        return;
    if (!m_veltoNIC->cardIsPresent()) {
        if (m_bDriverAttatched) {
            m_bDriverAttatched = false;
            _setUnattached();
        }
        return;
    }
    // A card that went and came back between two ticks left us attached to
    // a lost connection: attach again, as when the card returns.
    if (m_bDriverAttatched && !m_veltoNIC->connectionIsOpen())
        m_bDriverAttatched = false;
    // The controller closes its earlier connection before opening anew. One
    // attempt per tick: a card that cannot be read is tried again at the
    // next one, never from inside this one.
    if (!m_bDriverAttatched && !_attachOnce())
        return;

    m_veltoNIC->updateNetProperties();
    m_veltoNIC->updateCardProperties();
    _setCurrName();
    _setCurrType();
    _setCurrChannel();
    _setCurrLinkState();

    const auto net = m_veltoNIC->netProps();
    QColor color = linkBadColor();
    if (net->linkState() == LinkStateConnected) {
        m_pbarCurrSignalStrength->setValue(qBound(0, int(net->signalStrengthPct()), 100));
        if (m_veltoNIC->cardDecryptionGood()) {
            m_txtStatusMessage->setText(QString());
            color = linkGoodColor();
        } else {
            m_txtStatusMessage->setText(localizedString(QStringLiteral("DecryptionBad")));
        }
    } else {
        m_pbarCurrSignalStrength->setValue(0);
    }
    setLinkStateColor(color);

    if (!m_bRadioStateChangePending)
        m_btnRadioOn->setChecked(m_veltoNIC->cardRadioState() == RadioStateOn);
}
