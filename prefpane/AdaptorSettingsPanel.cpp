/*
 * Keeps one pending flag per adaptor setting: a user change to a control sets its flag and enables
 * Apply and Cancel, and a card read never overwrites a control whose flag is set. Apply builds a
 * pane::jobs::SettingsChange from the flagged controls, clears every flag and posts it as a driver
 * job. The job's result becomes the driver's snapshot, is shown and reported through m_report, and
 * then applyFinished() is emitted. Cancel clears the flags, shows the stored snapshot at once and
 * then posts a fresh read.
 */
#include "AdaptorSettingsPanel.h"

#include "DriverJobs.h"
#include "PaneDriver.h"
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

AdaptorSettingsPanel::AdaptorSettingsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, pane::ActionReport report,
                                           QObject *parent) :
    QObject(parent),
    m_driver(driver), m_ui(ui), m_report(std::move(report))
{
}

void AdaptorSettingsPanel::wireView()
{
    // activated: a choice by the user, also of the item already shown.
    connect(m_ui->m_popRadioFreqBand, &QComboBox::activated, this, &AdaptorSettingsPanel::bandSelectionChanged);
    // clicked, like activated, is sent only for a user action, so the setChecked() calls in
    // showCardSettings() and followCardRadioState() never stage a radio change.
    connect(m_ui->m_btnRadioOn, &QCheckBox::clicked, this, &AdaptorSettingsPanel::toggleRadioState);
    connect(m_ui->m_popAdvPowerSaveMode, &QComboBox::activated, this, &AdaptorSettingsPanel::powerSaveModeChanged);
    connect(m_ui->m_popAdvAuthenticationMode, &QComboBox::activated, this,
            &AdaptorSettingsPanel::authenticationModeChanged);
    connect(m_ui->m_popAdvMultipleDomainControl, &QComboBox::activated, this,
            &AdaptorSettingsPanel::multipleDomainControlChanged);
    connect(m_ui->m_btnAdaptorPropertiesApply, &QPushButton::clicked, this,
            &AdaptorSettingsPanel::applyAdaptorSettings);
    connect(m_ui->m_btnAdaptorPropertiesCancel, &QPushButton::clicked, this,
            &AdaptorSettingsPanel::cancelAdaptorSettings);
}

// m_applying is not part of this; showStagingButtons() combines the two.
bool AdaptorSettingsPanel::isAdaptorChangePending() const
{
    return m_bRadioFreqBandChangePending || m_bRadioStateChangePending || m_bPowerSaveModeChangePending ||
        m_bAuthenticationModeChangePending || m_bMdcChangePending;
}

void AdaptorSettingsPanel::resetSettings()
{
    m_applying = false;  // an Apply of an earlier selection reports nothing
    // With m_applying just cleared and no flag left, this leaves Apply and Cancel off.
    unstageAll();
    _loadFreqBandPopup(m_ui->m_popRadioFreqBand);
    // findText() gives -1 when no item has band B's title, which leaves the popup with no
    // selection.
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
    // QT_TRANSLATE_NOOP only marks the key for translation tools; localizedString() turns it into
    // the shown text at run time.
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "PowerSaveCAM")), PowerSaveCAM);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "PowerSaveMAX")), PowerSaveMAX);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "PowerSaveFast")), PowerSaveFast);
}

void AdaptorSettingsPanel::_loadAuthenticationModePopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "AuthenticationModeOpen")),
                        AuthenticationModeOpen);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "AuthenticationModeShared")),
                        AuthenticationModeShared);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "AuthenticationModeAuto")),
                        AuthenticationModeAuto);
}

void AdaptorSettingsPanel::_loadMultipleDomainControlPopup(QComboBox *popup)
{
    popup->clear();
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "MdcNone")), MdcNone);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "MdcStrict")), MdcStrict);
    addItemKeepingWidth(popup, localizedString(QT_TRANSLATE_NOOP("Velto", "MdcFlex")), MdcFlex);
}

void AdaptorSettingsPanel::setUnattached()
{
    // The multiple-domain popup is turned off here and setAttached() never turns it on again, so
    // it stays off after the first detach.
    m_ui->m_popRadioFreqBand->setEnabled(false);
    m_ui->m_btnRadioOn->setEnabled(false);
    m_ui->m_popAdvPowerSaveMode->setEnabled(false);
    m_ui->m_popAdvAuthenticationMode->setEnabled(false);
    m_ui->m_popAdvMultipleDomainControl->setEnabled(false);
}

void AdaptorSettingsPanel::setAttached(const NicSnapshot &card)
{
    // Only a dual-band card can switch bands; on any other card the band popup stays off but still
    // shows the band read.
    m_ui->m_popRadioFreqBand->setEnabled(card.cardType == CardTypeDualBand);
    m_ui->m_btnRadioOn->setEnabled(true);
    m_ui->m_popAdvPowerSaveMode->setEnabled(true);
    m_ui->m_popAdvAuthenticationMode->setEnabled(true);
    // The multiple-domain control mode is shown but never changed here.
    showCardRead(card);
}

void AdaptorSettingsPanel::updateAdaptorSettings()
{
    // The snapshot is stored before it is shown, so a later Cancel shows this read at once.
    m_driver.post<NicSnapshot>(&pane::jobs::readCard, this, [this](NicSnapshot card) {
        m_driver.setSnapshot(card);
        showCardRead(card);
    });
}

void AdaptorSettingsPanel::showCardRead(const NicSnapshot &card)
{
    showCardSettings(card);
    // Emitted after the controls are updated, for the parts of the view that show the card's
    // information.
    emit cardInfoRead(card);
}

void AdaptorSettingsPanel::showCardSettings(const NicSnapshot &card)
{
    // The band is matched by its title, the other settings by value; a
    // value no item carries leaves the popup without a selection. A choice
    // staged while an Apply ran stays for the next one.
    if (!m_bRadioStateChangePending)
        m_ui->m_btnRadioOn->setChecked(card.cardRadioState == RadioStateOn);
    if (!m_bRadioFreqBandChangePending)
        m_ui->m_popRadioFreqBand->setCurrentIndex(m_ui->m_popRadioFreqBand->findText(card.cardFreqBandStr()));
    if (!m_bAuthenticationModeChangePending)
        selectItemWithValue(m_ui->m_popAdvAuthenticationMode, card.cardAuthenticationMode);
    if (!m_bPowerSaveModeChangePending)
        selectItemWithValue(m_ui->m_popAdvPowerSaveMode, card.cardPowerSaveMode);
    if (!m_bMdcChangePending)
        selectItemWithValue(m_ui->m_popAdvMultipleDomainControl, card.cardMdcMode);
}

void AdaptorSettingsPanel::followCardRadioState(const NicSnapshot &status)
{
    // Touches only the radio box; the popups keep what the last full read or Apply result set.
    if (!m_bRadioStateChangePending)
        m_ui->m_btnRadioOn->setChecked(status.cardRadioState == RadioStateOn);
}

void AdaptorSettingsPanel::stage(bool &pending)
{
    // Buttons stay off if an Apply is running, even though the flag is now set.
    pending = true;
    showStagingButtons();
}

void AdaptorSettingsPanel::unstageAll()
{
    m_bRadioFreqBandChangePending = false;
    m_bRadioStateChangePending = false;
    m_bPowerSaveModeChangePending = false;
    m_bAuthenticationModeChangePending = false;
    m_bMdcChangePending = false;
    showStagingButtons();
}

void AdaptorSettingsPanel::showStagingButtons()
{
    // Off while an Apply runs: its result decides what is left to send.
    const bool on = isAdaptorChangePending() && !m_applying;
    // Both buttons share one state: there is nothing to cancel exactly when there is nothing to
    // apply.
    m_ui->m_btnAdaptorPropertiesApply->setEnabled(on);
    m_ui->m_btnAdaptorPropertiesCancel->setEnabled(on);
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
    pane::jobs::SettingsChange change;
    if (m_bRadioFreqBandChangePending) {
        // When selectedValue() gives nothing, change.band is left unassigned and the band is not
        // sent.
        if (const auto v = selectedValue(m_ui->m_popRadioFreqBand))
            change.band = FreqBand(*v);
    }
    if (m_bRadioStateChangePending)
        change.radio = m_ui->m_btnRadioOn->isChecked() ? RadioStateOn : RadioStateOff;
    if (m_bPowerSaveModeChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvPowerSaveMode))
            change.powerSave = PowerSaveMode(*v);
    }
    if (m_bAuthenticationModeChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvAuthenticationMode))
            change.authentication = AuthenticationMode(*v);
    }
    if (m_bMdcChangePending) {
        if (const auto v = selectedValue(m_ui->m_popAdvMultipleDomainControl))
            change.mdc = MdcMode(*v);
    }
    // The change is taken from the controls before the flags are cleared. A control the user
    // touches from here on stages again, and the result callback's showCardSettings() leaves it as
    // the user set it. Setting m_applying before unstageAll() makes unstageAll() turn both buttons
    // off.
    m_applying = true;
    unstageAll();
    // The number begin() returns is what end() needs to close this same status entry.
    const int action = m_report.begin(localizedString(QT_TRANSLATE_NOOP("Velto", "ApplyingSettings")));
    // The change is captured by value, so the job gets the settings as they were at this click.
    m_driver.post<pane::jobs::ApplyResult>([change](VeltoNIC &nic) { return pane::jobs::apply(nic, change); }, this,
                                           [this, action](pane::jobs::ApplyResult result) {
                                               // Cleared before showStagingButtons(), so changes
                                               // staged during the job turn the buttons back on.
                                               m_applying = false;
                                               m_driver.setSnapshot(result.card);
                                               showCardRead(result.card);
                                               showStagingButtons();
                                               // An empty text when the card refused nothing.
                                               m_report.end(action, refusalText(result));
                                               emit applyFinished();
                                           });
}

QString AdaptorSettingsPanel::refusalText(const pane::jobs::ApplyResult &result)
{
    QStringList refused;
    // Checks four result flags in a fixed order: radio, power saving, authentication, domains. The
    // band has no flag here, so it is never named as refused.
    for (const auto &[isRefused, key] :
         {std::pair{result.radioRefused, QT_TRANSLATE_NOOP("Velto", "SettingRadio")},
          {result.powerSaveRefused, QT_TRANSLATE_NOOP("Velto", "SettingPowerSave")},
          {result.authenticationRefused, QT_TRANSLATE_NOOP("Velto", "SettingAuthentication")},
          {result.mdcRefused, QT_TRANSLATE_NOOP("Velto", "SettingMdc")}}) {
        if (isRefused)
            refused << localizedString(key);
    }
    if (refused.isEmpty())
        return {};
    // With one refused setting, for example the radio only, its localized name fills %1 of the
    // singular message.
    if (refused.size() == 1)
        return localizedString(QT_TRANSLATE_NOOP("Velto", "SettingRefusedMsg")).arg(refused.front());
    // With two or more, for example radio and domains, the localized names are joined as "radio,
    // domains" into %1 of the plural message.
    return localizedString(QT_TRANSLATE_NOOP("Velto", "SettingsRefusedMsg")).arg(refused.join(QStringLiteral(", ")));
}

void AdaptorSettingsPanel::cancelAdaptorSettings()
{
    // Runs with no check of m_applying; both buttons are off while an Apply runs, so this is
    // reached only by a direct call.
    unstageAll();
    // What the card reported last at once, then what it reports now.
    showCardSettings(m_driver.snapshot());
    // The posted read replaces what the snapshot showed once the card answers.
    updateAdaptorSettings();
}
