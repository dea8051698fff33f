#pragma once

#include "DriverJobs.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class PaneDriver;
class QLabel;
class QTimer;

namespace Ui {
class VeltoAdaptorPane;
}

/// The pane's current status (network, type, channel, link, signal, status
/// message) and adaptor information, refreshed by a once-a-second tick; and
/// whether the driver is attached. Attaching and losing the adaptor change
/// the whole pane: this panel shows its own part and tells the others
/// through attached() and unattached().
///
/// A tick is a driver job (pane::jobs::refreshStatus); its result is shown
/// when it arrives, and no tick starts while one still runs. The status
/// message also reports the actions the user started (beginAction()).
class CurrentStatusPanel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusIntervalMs = 1000;
    /// How long the words for a failed action stay in the status area.
    static constexpr int kFailureShownMs = 10000;

    CurrentStatusPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    /// The time between status ticks (tests stretch it to tick by hand
    /// alone); a running timer takes it at once.
    void setStatusInterval(int ms);

    /// Sizes the value labels (once, with the view).
    void wireView();

    static const QColor &linkBadColor();
    static const QColor &linkGoodColor();

    /// Asked at each tick: while a host scan runs, the driver is not polled
    /// for the status.
    void setScanPendingQuery(std::function<bool()> scanPending) { m_scanPending = std::move(scanPending); }

    bool isDriverAttached() const { return m_bDriverAttatched; }
    /// A tick, or the selection's attach, is running.
    bool isRefreshing() const { return m_bRefreshing; }

    /// "None" everywhere, no signal, no message, no action running: nothing
    /// read yet.
    void showNoStatus();
    void _setUnattached();
    /// The selection: attaches once, shows the attached state (or not
    /// attached) and scans the networks in range anew (pane::jobs::select);
    /// no tick starts before that is shown.
    void refreshForSelection();
    void startStatusTimer();
    void stopStatusTimer();
    /// Shows the adaptor information read with the card's settings.
    void _setInfoTexts(const NicSnapshot &card);

    /// The status area shows `running` until endAction(); the newest
    /// running action is shown. Returns the action's number.
    int beginAction(const QString &running);
    /// `failure`, when not empty, is shown for kFailureShownMs (or until the
    /// next action starts) in place of the status message.
    void endAction(int action, const QString &failure);

public slots:
    /// The tick: the card's presence, the attach, the current status.
    void updateCurrentStatus();

signals:
    /// The driver was attached: the other panels enable their controls and
    /// show the card's settings, before its first status.
    void attached(const NicSnapshot &card);
    /// The list of networks in range was emptied and a scan started
    /// (`started`: the driver took it): by an attach, after its first
    /// status, and at the selection.
    void scanStarted(bool started);
    /// Not attached (any more): the other panels disable their controls.
    void unattached();
    /// A refresh read the card's status (the radio state among it).
    void statusRead(const NicSnapshot &status);
    /// A tick's or the selection's result is shown: what it read, for the
    /// link history.
    void statusResultShown(const pane::jobs::StatusResult &result);
    /// A tick's or the selection's result is shown.
    void statusShown();

private:
    using Labels = std::array<QLabel *, 4>;
    // The current network's labels and the adaptor information's, in the
    // order of the values _setCurrTexts and _setInfoTexts show.
    Labels currLabels() const;
    Labels infoLabels() const;
    static void setTexts(const Labels &labels, const std::array<QString, 4> &texts);

    void showResult(const pane::jobs::StatusResult &result);
    void showStatus(const NicSnapshot &status);
    void _setCurrTexts(const NetProperties &net);
    void setLinkStateColor(const QColor &color);
    void setStatusText(const QString &text);
    void showMessage();

    PaneDriver &m_driver;
    Ui::VeltoAdaptorPane *const m_ui;
    std::function<bool()> m_scanPending;
    QTimer *m_statusTimer = nullptr;
    int m_statusIntervalMs = kStatusIntervalMs;
    QTimer *m_failureTimer = nullptr;
    bool m_bDriverAttatched = false;
    bool m_bRefreshing = false;
    // The status area: the newest running action, else the last failure,
    // else what the last refresh found.
    QString m_statusText;
    QString m_failureText;
    std::vector<std::pair<int, QString>> m_actions;
    int m_lastAction = 0;
};
