#pragma once

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/PreferredNetworks.h"
#include "velto/SignalHistory.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QSystemTrayIcon;
class QTimer;
class DriverSession;

/// The tray item of VeltoStatus: its signal icon, its menu lines and the
/// menu commands. Attaches to the adaptor at start, joins the first
/// preferred network, then refreshes everything once a second and asks the
/// application to quit as soon as the adaptor is gone.
///
/// The adaptor is driven from a thread of its own (DriverSession); the
/// interface shows each result when it arrives and never waits on the
/// driver. A poll is not started while the previous one still runs.
///
/// Menu items are found by tag (the integer in QAction::data()):
///   8 title, 1 network name, 6 link quality, 7 data rate, 2 radio state,
///   3 radio command, 4 and 5 commands of the menu layout.
class StatusController final : public QObject {
    Q_OBJECT
public:
    /// How the program ends: the launcher starts a new tray item when one
    /// ended because the card went while the card is back by then.
    enum ExitStatus { ExitQuit = 0, ExitNoDriver = 1, ExitCardGone = 3 };

    struct Options {
        /// Each of the two waits during start-up (the driver needs a moment
        /// after the card appears, and again after a connect).
        int startupWaitMs = 1000;
        int pollIntervalMs = 1000;
        /// Where the icons are looked up: "<root>/<name>.<type>".
        QString resourceRoot = QStringLiteral(":/veltoStatus/icons");
        /// The time of each poll's sample for the signal trend, in ms
        /// (tests step it; default: the monotonic clock).
        std::function<int64_t()> clock;
    };

    /// Creates the adaptor controller and an empty preferred networks list.
    StatusController();
    explicit StatusController(const Options &options, QObject *parent = nullptr);
    ~StatusController() override;

    /// The menu of the tray item, supplied by the menu layout (not owned).
    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

    /// Start-up: tray item and icons now; after the start-up wait, attach (or
    /// log and quit), preferred network; after a second wait, the first
    /// refresh, menu lines and the poll timer (statusShown() then).
    void awakeFromNib();

    QAction *itemWithTag(int tag) const;
    QSystemTrayIcon *statusItem() const { return m_statusBarItem; }
    /// What the interface shows of the controller: the last result.
    const NicSnapshot &snapshot() const { return m_snapshot; }
    /// A driver job is running or waiting.
    bool isBusy() const;
    const PreferredNetworks::List &prefNets() const { return m_prefNets; }
    /// The joined network's signal, one sample per poll: the tooltip's trend.
    const SignalHistory &signalHistory() const { return m_history; }
    bool isPolling() const;
    /// The icon stored for one of the nine names ("signalNone", ...); null
    /// for any other name.
    QIcon image(const QString &name) const;

    /// Localized text of `key` in the application's strings table.
    static QString localizedString(const QString &key);
    /// The preference pane host program and the pane bundle it is given.
    static QString prefsHostPath();
    static QString paneBundlePath();

public slots:
    /// Starts a poll; its result is shown when it arrives.
    void pollStatus();
    void toggleRadio();
    void configure();
    /// Asks the application to quit (through terminateRequested()): the
    /// user's Quit.
    void terminate();

signals:
    /// Emitted when the application should quit; main() connects it to
    /// QCoreApplication::quit through a queued connection.
    void terminateRequested(int exitStatus = ExitQuit);
    /// A refresh's result reached the icon and menu.
    void statusShown();

private:
    void _setRadioMenuItems();
    void _loadPrefNets();
    QIcon loadImage(const QString &name) const;
    void showImage(const QIcon &image);
    void setInfoLines(const NetProperties &net);
    void setItemTitle(int tag, const QString &title);
    void setItemEnabled(int tag, bool enabled);
    void updateToolTip();
    /// Shows the tray item once the desktop offers a tray; logs once while
    /// there is none.
    void showStatusItemWhenTrayAvailable();
    void tick();
    void end(ExitStatus status);
    void attachAndJoin();
    void firstRefresh();
    void showStatus();

    Options m_options;
    std::unique_ptr<DriverSession> m_session;
    NicSnapshot m_snapshot;
    QTimer *m_statusTimer = nullptr;
    QSystemTrayIcon *m_statusBarItem = nullptr;
    QString m_strNetName;
    QString m_strLinkQuality;
    QString m_strDataRate;
    SignalHistory m_history;
    QPointer<QMenu> m_menu;
    PreferredNetworks::List m_prefNets;
    QIcon m_imageNone;
    QIcon m_imagePoor, m_imagePoorNotAssoc;
    QIcon m_imageFair, m_imageFairNotAssoc;
    QIcon m_imageGood, m_imageGoodNotAssoc;
    QIcon m_imageExcellent, m_imageExcellentNotAssoc;
    bool m_bLoggedTrayWait = false;
};
