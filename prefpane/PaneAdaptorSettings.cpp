// The adaptor settings panel: radio, band, power saving, authentication and
// multiple-domain control. Changes are staged and sent only by Apply.
#include "CVNVeltoPrefPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <optional>

namespace {

// Each item carries its enum value as item data, which selectItemWithValue and selectedValue read
// back.
void addItem(QComboBox *popup, const QString &title, int value)
{
    popup->addItem(title, value);
    // A narrow window must not cut the choices short ("Open sys...").
    popup->setMinimumWidth(popup->sizeHint().width());
}

// Selects the first item carrying value; none when no item does.
void selectItemWithValue(QComboBox *popup, int value)
{
    // findData gives -1 when nothing matches, and setCurrentIndex(-1) leaves the popup with no
    // selection.
    popup->setCurrentIndex(popup->findData(value));
}

// The value the selected item carries, or nothing when none is selected.
std::optional<int> selectedValue(const QComboBox *popup)
{
    if (popup->currentIndex() < 0)
        return std::nullopt;
    return popup->currentData().toInt();
}

} // namespace

// True while any of the five staged changes waits. Each flag is set by its change slot and cleared
// by applyAdaptorSettings or cancelAdaptorSettings.
bool CVNVeltoPrefPane::isAdaptorChangePending() const
{
    return m_bRadioFreqBandChangePending || m_bRadioStateChangePending || m_bPowerSaveModeChangePending
        || m_bAuthenticationModeChangePending || m_bMdcChangePending;
}

void CVNVeltoPrefPane::_loadFreqBandPopup(QComboBox *popup)
{
    // Clearing first lets a loader run again without doubling its items.
    popup->clear();
    addItem(popup, VeltoNIC::freqBandStr(FreqBandB), FreqBandB);
    addItem(popup, VeltoNIC::freqBandStr(FreqBandA), FreqBandA);
}

void CVNVeltoPrefPane::_loadPowerSaveModePopup(QComboBox *popup)
{
    popup->clear();
    addItem(popup, localizedString(QStringLiteral("PowerSaveCAM")), PowerSaveCAM);
    addItem(popup, localizedString(QStringLiteral("PowerSaveMAX")), PowerSaveMAX);
    addItem(popup, localizedString(QStringLiteral("PowerSaveFast")), PowerSaveFast);
}

void CVNVeltoPrefPane::_loadAuthenticationModePopup(QComboBox *popup)
{
    popup->clear();
    addItem(popup, localizedString(QStringLiteral("AuthenticationModeOpen")), AuthenticationModeOpen);
    addItem(popup, localizedString(QStringLiteral("AuthenticationModeShared")), AuthenticationModeShared);
    addItem(popup, localizedString(QStringLiteral("AuthenticationModeAuto")), AuthenticationModeAuto);
}

void CVNVeltoPrefPane::_loadMultipleDomainControlPopup(QComboBox *popup)
{
    popup->clear();
    addItem(popup, localizedString(QStringLiteral("MdcNone")), MdcNone);
    addItem(popup, localizedString(QStringLiteral("MdcStrict")), MdcStrict);
    addItem(popup, localizedString(QStringLiteral("MdcFlex")), MdcFlex);
}

// Reads the card again before showing its values, so the controls reflect the card and not staged
// edits. Both Apply and Cancel end by calling this.
void CVNVeltoPrefPane::updateAdaptorSettings()
{
    m_veltoNIC->updateCardInfo();
    m_veltoNIC->updateCardProperties();
    // Only RadioStateOn checks the box; any other state leaves it unchecked.
    m_btnRadioOn->setChecked(m_veltoNIC->cardRadioState() == RadioStateOn);
    // The band is matched by its title, the other settings by value; a
    // value no item carries leaves the popup without a selection.
    m_popRadioFreqBand->setCurrentIndex(m_popRadioFreqBand->findText(m_veltoNIC->cardFreqBandStr()));
    selectItemWithValue(m_popAdvAuthenticationMode, m_veltoNIC->cardAuthenticationMode());
    selectItemWithValue(m_popAdvPowerSaveMode, m_veltoNIC->cardPowerSaveMode());
    selectItemWithValue(m_popAdvMultipleDomainControl, m_veltoNIC->cardMdcMode());
    _setInfoMacAddress();
    _setInfoPrimaryFirmware();
    _setInfoSecondaryFirmware();
    _setInfoDriverVersion();
}

namespace {
// Marks one change as pending and enables both buttons. Flags are only set here, so several
// changes add up until Apply or Cancel clears them all.
void stage(bool &flag, QPushButton *apply, QPushButton *cancel)
{
    flag = true;
    apply->setEnabled(true);
    cancel->setEnabled(true);
}
} // namespace

void CVNVeltoPrefPane::bandSelectionChanged()
{
    stage(m_bRadioFreqBandChangePending, m_btnAdaptorPropertiesApply, m_btnAdaptorPropertiesCancel);
}

// The button's checked state is read only at Apply, not when it is clicked.
void CVNVeltoPrefPane::toggleRadioState()
{
    stage(m_bRadioStateChangePending, m_btnAdaptorPropertiesApply, m_btnAdaptorPropertiesCancel);
}

void CVNVeltoPrefPane::powerSaveModeChanged()
{
    stage(m_bPowerSaveModeChangePending, m_btnAdaptorPropertiesApply, m_btnAdaptorPropertiesCancel);
}

void CVNVeltoPrefPane::authenticationModeChanged()
{
    stage(m_bAuthenticationModeChangePending, m_btnAdaptorPropertiesApply, m_btnAdaptorPropertiesCancel);
}

void CVNVeltoPrefPane::multipleDomainControlChanged()
{
    stage(m_bMdcChangePending, m_btnAdaptorPropertiesApply, m_btnAdaptorPropertiesCancel);
}

void CVNVeltoPrefPane::applyAdaptorSettings()
{
    // Fixed order: band, radio, power saving, authentication, domains. A
    // popup left without a selection (the card reported a value no item
    // carries) has nothing to send.
    if (m_bRadioFreqBandChangePending) {
        if (const auto v = selectedValue(m_popRadioFreqBand))
            m_veltoNIC->setCardFreqBand(FreqBand(*v));
        // Cleared even when nothing was sent, so the change does not stay pending for a later
        // Apply.
        m_bRadioFreqBandChangePending = false;
    }
    if (m_bRadioStateChangePending) {
        // The radio has no missing-selection case: checked sends on, unchecked sends off.
        m_veltoNIC->setCardRadioState(m_btnRadioOn->isChecked() ? RadioStateOn : RadioStateOff);
        m_bRadioStateChangePending = false;
    }
    if (m_bPowerSaveModeChangePending) {
        if (const auto v = selectedValue(m_popAdvPowerSaveMode))
            m_veltoNIC->setCardPowerSaveMode(PowerSaveMode(*v));
        m_bPowerSaveModeChangePending = false;
    }
    if (m_bAuthenticationModeChangePending) {
        if (const auto v = selectedValue(m_popAdvAuthenticationMode))
            m_veltoNIC->setCardAuthenticationMode(AuthenticationMode(*v));
        m_bAuthenticationModeChangePending = false;
    }
    if (m_bMdcChangePending) {
        if (const auto v = selectedValue(m_popAdvMultipleDomainControl))
            m_veltoNIC->setCardMdcMode(MdcMode(*v));
        m_bMdcChangePending = false;
    }
    // Once every pending change has been handled, both buttons turn off. The read-back below then
    // shows the card's values after the sends.
    m_btnAdaptorPropertiesApply->setEnabled(false);
    m_btnAdaptorPropertiesCancel->setEnabled(false);
    updateAdaptorSettings();
}

void CVNVeltoPrefPane::cancelAdaptorSettings()
{
    // Staged changes are dropped without sending anything, and the read-back below puts the
    // controls back to the card's current values.
    m_bRadioFreqBandChangePending = false;
    m_bRadioStateChangePending = false;
    m_bPowerSaveModeChangePending = false;
    m_bAuthenticationModeChangePending = false;
    m_bMdcChangePending = false;
    m_btnAdaptorPropertiesApply->setEnabled(false);
    m_btnAdaptorPropertiesCancel->setEnabled(false);
    updateAdaptorSettings();
}
