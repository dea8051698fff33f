#include "AdaptorSettingsPanel.h"

#include "PaneCommon.h"
#include "PopupItems.h"
#include "ui_VeltoAdaptorPane.h"

#include "velto/VeltoNIC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using pane::addItemKeepingWidth;
using pane::localizedString;
using pane::selectedValue;
using pane::selectItemWithValue;

AdaptorSettingsPanel::AdaptorSettingsPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent)
    : QObject(parent)
    , m_veltoNIC(nic)
    , m_ui(ui)
{
}

void AdaptorSettingsPanel::wireView()
{
    // activated: a choice by the user, also of the item already shown.
    connect(m_ui->m_popRadioFreqBand, &QComboBox::activated, this, &AdaptorSettingsPanel::bandSelectionChanged);
    connect(m_ui->m_btnRadioOn, &QCheckBox::clicked, this, &AdaptorSettingsPanel::toggleRadioState);
    connect(m_ui->m_popAdvPowerSaveMode, &QComboBox::activated, this, &AdaptorSettingsPanel::powerSaveModeChanged);
    connect(m_ui->m_popAdvAuthenticationMode, &QComboBox::activated, this,
            &AdaptorSettingsPanel::authenticationModeChanged);
    connect(m_ui->m_popAdvMultipleDomainControl, &QComboBox::activated, this,
            &AdaptorSettingsPanel::multipleDomainControlChanged);
    connect(m_ui->m_btnAdaptorPropertiesApply, &QPushButton::clicked, this, &AdaptorSettingsPanel::applyAdaptorSettings);
    connect(m_ui->m_btnAdaptorPropertiesCancel, &QPushButton::clicked, this,
            &AdaptorSettingsPanel::cancelAdaptorSettings);
}

bool AdaptorSettingsPanel::isAdaptorChangePending() const
{
    return m_bRadioFreqBandChangePending || m_bRadioStateChangePending || m_bPowerSaveModeChangePending
        || m_bAuthenticationModeChangePending || m_bMdcChangePending;
}

void AdaptorSettingsPanel::resetSettings()
{
    unstageAll();
    _loadFreqBandPopup(m_ui->m_popRadioFreqBand);
    m_ui->m_popRadioFreqBand->setCurrentIndex(m_ui->m_popRadioFreqBand->findText(VeltoNIC::freqBandStr(FreqBandB)));
    _loadPowerSaveModePopup(m_ui->m_popAdvPowerSaveMode);
    _loadAuthenticationModePopup(m_ui->m_popAdvAuthenticationMode);
    _loadMultipleDomainControlPopup(m_ui->m_popAdvMultipleDomainControl);
}

void AdaptorSettingsPanel::_loadFreqBandPopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, VeltoNIC::freqBandStr(FreqBandB), FreqBandB);
    addItemKeepingWidth(popup, VeltoNIC::freqBandStr(FreqBandA), FreqBandA);
}

void AdaptorSettingsPanel::_loadPowerSaveModePopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, localizedString(QStringLiteral("PowerSaveCAM")), PowerSaveCAM);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("PowerSaveMAX")), PowerSaveMAX);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("PowerSaveFast")), PowerSaveFast);
}

void AdaptorSettingsPanel::_loadAuthenticationModePopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, localizedString(QStringLiteral("AuthenticationModeOpen")), AuthenticationModeOpen);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("AuthenticationModeShared")), AuthenticationModeShared);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("AuthenticationModeAuto")), AuthenticationModeAuto);
}

void AdaptorSettingsPanel::_loadMultipleDomainControlPopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, localizedString(QStringLiteral("MdcNone")), MdcNone);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("MdcStrict")), MdcStrict);
    addItemKeepingWidth(popup, localizedString(QStringLiteral("MdcFlex")), MdcFlex);
}

void AdaptorSettingsPanel::setUnattached()
{
    m_ui->m_popRadioFreqBand->setEnabled(false);
    m_ui->m_btnRadioOn->setEnabled(false);
    m_ui->m_popAdvPowerSaveMode->setEnabled(false);
    m_ui->m_popAdvAuthenticationMode->setEnabled(false);
    m_ui->m_popAdvMultipleDomainControl->setEnabled(false);
}

void AdaptorSettingsPanel::setAttached()
{
    m_ui->m_popRadioFreqBand->setEnabled(m_veltoNIC.cardType() == CardTypeDualBand);
    m_ui->m_btnRadioOn->setEnabled(true);
    m_ui->m_popAdvPowerSaveMode->setEnabled(true);
    m_ui->m_popAdvAuthenticationMode->setEnabled(true);
    // The multiple-domain control mode is shown but never changed here.
    updateAdaptorSettings();
}

void AdaptorSettingsPanel::updateAdaptorSettings()
{
    m_veltoNIC.updateCardInfo();
    m_veltoNIC.updateCardProperties();
    m_ui->m_btnRadioOn->setChecked(m_veltoNIC.cardRadioState() == RadioStateOn);
    // The band is matched by its title, the other settings by value; a
    // value no item carries leaves the popup without a selection.
    m_ui->m_popRadioFreqBand->setCurrentIndex(m_ui->m_popRadioFreqBand->findText(m_veltoNIC.cardFreqBandStr()));
    selectItemWithValue(m_ui->m_popAdvAuthenticationMode, m_veltoNIC.cardAuthenticationMode());
    selectItemWithValue(m_ui->m_popAdvPowerSaveMode, m_veltoNIC.cardPowerSaveMode());
    selectItemWithValue(m_ui->m_popAdvMultipleDomainControl, m_veltoNIC.cardMdcMode());
    emit cardInfoRead();
}

void AdaptorSettingsPanel::followCardRadioState()
{
    if (!m_bRadioStateChangePending)
        m_ui->m_btnRadioOn->setChecked(m_veltoNIC.cardRadioState() == RadioStateOn);
}

void AdaptorSettingsPanel::stage(bool &pending)
{
    pending = true;
    m_ui->m_btnAdaptorPropertiesApply->setEnabled(true);
    m_ui->m_btnAdaptorPropertiesCancel->setEnabled(true);
}

void AdaptorSettingsPanel::unstageAll()
{
    m_bRadioFreqBandChangePending = false;
    m_bRadioStateChangePending = false;
    m_bPowerSaveModeChangePending = false;
    m_bAuthenticationModeChangePending = false;
    m_bMdcChangePending = false;
    m_ui->m_btnAdaptorPropertiesApply->setEnabled(false);
    m_ui->m_btnAdaptorPropertiesCancel->setEnabled(false);
}

void AdaptorSettingsPanel::bandSelectionChanged()
{
    stage(m_bRadioFreqBandChangePending);
}

void AdaptorSettingsPanel::toggleRadioState()
{
    stage(m_bRadioStateChangePending);
}

void AdaptorSettingsPanel::powerSaveModeChanged()
{
    stage(m_bPowerSaveModeChangePending);
}

void AdaptorSettingsPanel::authenticationModeChanged()
{
    stage(m_bAuthenticationModeChangePending);
}

void AdaptorSettingsPanel::multipleDomainControlChanged()
{
    stage(m_bMdcChangePending);
}

void AdaptorSettingsPanel::applyAdaptorSettings()
{
    // Fixed order: band, radio, power saving, authentication, domains. A
    // popup left without a selection (the card reported a value no item
    // carries) has nothing to send.
    if (m_bRadioFreqBandChangePending) {
        if (const auto v = selectedValue(m_ui->m_popRadioFreqBand))
            m_veltoNIC.setCardFreqBand(FreqBand(*v));
    }
    if (m_bRadioStateChangePending)
        m_veltoNIC.setCardRadioState(m_ui->m_btnRadioOn->isChecked() ? RadioStateOn : RadioStateOff);
    if (m_bPowerSaveModeChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvPowerSaveMode))
            m_veltoNIC.setCardPowerSaveMode(PowerSaveMode(*v));
    }
    if (m_bAuthenticationModeChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvAuthenticationMode))
            m_veltoNIC.setCardAuthenticationMode(AuthenticationMode(*v));
    }
    if (m_bMdcChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvMultipleDomainControl))
            m_veltoNIC.setCardMdcMode(MdcMode(*v));
    }
    unstageAll();
    updateAdaptorSettings();
}

void AdaptorSettingsPanel::cancelAdaptorSettings()
{
    unstageAll();
    updateAdaptorSettings();
}
