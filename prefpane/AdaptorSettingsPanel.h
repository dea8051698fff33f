#pragma once

#include <QObject>

class QComboBox;
class VeltoNIC;

namespace Ui {
class VeltoAdaptorPane;
}

/// The adaptor settings: radio, band, power saving, authentication and
/// multiple-domain control. A change is staged when the user makes it and
/// sent to the card only by Apply; Revert drops the staged changes. Both
/// then show what the card reports.
class AdaptorSettingsPanel final : public QObject {
    Q_OBJECT
public:
    AdaptorSettingsPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    /// Connects the controls to the panel (once, with the view).
    void wireView();
    bool isAdaptorChangePending() const;

    /// Nothing staged; the popups filled anew, band B shown until the card
    /// is read.
    void resetSettings();
    void setUnattached();
    /// Enables what can be changed on this card and shows its settings.
    void setAttached();
    /// Reads the card's information and settings and shows the settings;
    /// cardInfoRead() lets the information be shown.
    void updateAdaptorSettings();
    /// The radio box follows the card's radio state, unless a change of it
    /// is staged.
    void followCardRadioState();

public slots:
    void bandSelectionChanged();
    void toggleRadioState();
    void powerSaveModeChanged();
    void authenticationModeChanged();
    void multipleDomainControlChanged();
    void applyAdaptorSettings();
    void cancelAdaptorSettings();

signals:
    void cardInfoRead();

private:
    void _loadFreqBandPopup(QComboBox *popup);
    void _loadPowerSaveModePopup(QComboBox *popup);
    void _loadAuthenticationModePopup(QComboBox *popup);
    void _loadMultipleDomainControlPopup(QComboBox *popup);
    void stage(bool &pending);
    void unstageAll();

    VeltoNIC &m_veltoNIC;
    Ui::VeltoAdaptorPane *const m_ui;
    bool m_bRadioFreqBandChangePending = false;
    bool m_bRadioStateChangePending = false;
    bool m_bPowerSaveModeChangePending = false;
    bool m_bAuthenticationModeChangePending = false;
    bool m_bMdcChangePending = false;
};
