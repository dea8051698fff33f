#pragma once

#include <QColor>
#include <QObject>

#include <array>
#include <functional>

class QLabel;
class QTimer;
class VeltoNIC;

namespace Ui {
class VeltoAdaptorPane;
}

/// The pane's current status (network, type, channel, link, signal, status
/// message) and adaptor information, refreshed by a once-a-second tick; and
/// whether the driver is attached. Attaching and losing the adaptor change
/// the whole pane: this panel shows its own part and tells the others
/// through attached() and unattached().
class CurrentStatusPanel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusIntervalMs = 1000;

    CurrentStatusPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    static const QColor &linkBadColor();
    static const QColor &linkGoodColor();

    /// Asked at each refresh: while a host scan runs, the driver is not
    /// polled for the status.
    void setScanPendingQuery(std::function<bool()> scanPending) { m_scanPending = std::move(scanPending); }

    bool isDriverAttached() const { return m_bDriverAttatched; }

    /// "None" everywhere, no signal, no message: nothing read yet.
    void showNoStatus();
    void _setUnattached();
    /// Attaches and shows the attached state, at most once at a time: the
    /// status refresh that _setAttached runs must not attach again when the
    /// connection is lost while the card's settings are read. A card that
    /// cannot be attached, or is lost again meanwhile, is shown as not
    /// attached until the next tick tries again.
    bool _attachOnce();
    void startStatusTimer();
    void stopStatusTimer();
    /// Shows the adaptor information the controller read last.
    void _setInfoTexts();

public slots:
    /// The tick: the card's presence, the attach, the current status.
    void updateCurrentStatus();

signals:
    /// The driver was attached: the other panels enable their controls and
    /// show the card's settings, before the first status is read.
    void attached();
    /// The first status after an attach is shown.
    void attachedStatusShown();
    /// Not attached (any more): the other panels disable their controls.
    void unattached();
    /// A refresh read the card's status (the radio state among it).
    void statusRead();

private:
    using Labels = std::array<QLabel *, 4>;
    // The current network's labels and the adaptor information's, in the
    // order of the values _setCurrTexts and _setInfoTexts show.
    Labels currLabels() const;
    Labels infoLabels() const;
    static void setTexts(const Labels &labels, const std::array<QString, 4> &texts);

    void _setAttached();
    void _setCurrTexts();
    void setLinkStateColor(const QColor &color);

    VeltoNIC &m_veltoNIC;
    Ui::VeltoAdaptorPane *const m_ui;
    std::function<bool()> m_scanPending;
    QTimer *m_statusTimer = nullptr;
    bool m_bDriverAttatched = false;
    bool m_bAttaching = false;
};
