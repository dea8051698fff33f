#pragma once

#include "PaneCommon.h"

#include <QObject>

class PaneDriver;
class QComboBox;
struct NicSnapshot;
namespace pane::jobs {
struct ApplyResult;
}

namespace Ui {
class VeltoAdaptorPane;
}

/// The adaptor settings: radio, band, power saving, authentication and
/// multiple-domain control. A change is staged when the user makes it and
/// sent to the card only by Apply; Revert drops the staged changes. Both
/// then show what the card reports.
///
/// Apply is a driver job (pane::jobs::apply): the status area says it runs
/// and names the settings the card refused; Apply and Revert stay off
/// meanwhile. A change staged while it runs is kept for the next Apply.
class AdaptorSettingsPanel final : public QObject {
    Q_OBJECT
public:
    /// report: the status area, for Apply.
    AdaptorSettingsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, pane::ActionReport report,
                         QObject *parent = nullptr);

    /// Connects the controls to the panel (once, with the view).
    void wireView();
    bool isAdaptorChangePending() const;
    bool isApplying() const { return m_applying; }

    /// Nothing staged, nothing being applied; the popups filled anew, band
    /// B shown until the card is read.
    void resetSettings();
    void setUnattached();
    /// Enables what can be changed on this card and shows its settings, as
    /// read just now.
    void setAttached(const NicSnapshot &card);
    /// Reads the card's information and settings (a driver job) and shows
    /// the settings; cardInfoRead() lets the information be shown.
    void updateAdaptorSettings();
    /// The radio box follows the card's radio state, unless a change of it
    /// is staged.
    void followCardRadioState(const NicSnapshot &status);

public slots:
    void bandSelectionChanged();
    void toggleRadioState();
    void powerSaveModeChanged();
    void authenticationModeChanged();
    void multipleDomainControlChanged();
    void applyAdaptorSettings();
    void cancelAdaptorSettings();

signals:
    void cardInfoRead(const NicSnapshot &card);
    /// An Apply's result is shown.
    void applyFinished();

private:
    void _loadFreqBandPopup(QComboBox *popup);
    void _loadPowerSaveModePopup(QComboBox *popup);
    void _loadAuthenticationModePopup(QComboBox *popup);
    void _loadMultipleDomainControlPopup(QComboBox *popup);
    void stage(bool &pending);
    void unstageAll();
    void showStagingButtons();
    /// The card's settings, except those staged meanwhile.
    void showCardSettings(const NicSnapshot &card);
    void showCardRead(const NicSnapshot &card);
    static QString refusalText(const pane::jobs::ApplyResult &result);

    PaneDriver &m_driver;
    Ui::VeltoAdaptorPane *const m_ui;
    pane::ActionReport m_report;
    bool m_applying = false;
    bool m_bRadioFreqBandChangePending = false;
    bool m_bRadioStateChangePending = false;
    bool m_bPowerSaveModeChangePending = false;
    bool m_bAuthenticationModeChangePending = false;
    bool m_bMdcChangePending = false;
};
