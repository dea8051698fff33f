#pragma once

#include "DesktopNotifier.h"
#include "LinkEvents.h"

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/PreferredNetworks.h"
#include "velto/ScanInfo.h"
#include "velto/SignalHistory.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QSystemTrayIcon;
class QTimer;
class DriverSession;
class NetworkMenuSection;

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
///   3 radio command, 4 and 5 commands of the menu layout, 9 the header of
///   the networks in range (NetworkMenuSection), which follow it.
///
/// Opening the menu starts a scan when the last one is older than
/// Options::scanMaxAgeMs; its results are read Options::scanResultDelayMs
/// later. Choosing a network joins it as the pane's Connect does
/// (NetworkJoin); a WEP network whose key is not known opens the
/// preferences host on the properties sheet for it.
///
/// The link's changes (LinkEvents) go to the desktop as notifications
/// unless the user turned them off (UserSettings, read at each change).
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
        /// A scan's results are read this long after it started.
        int scanResultDelayMs = 5000;
        /// Opening the menu scans again when the last scan is older.
        int scanMaxAgeMs = 30000;
        /// How long a quit waits for the notification that the card went
        /// to be delivered.
        int notificationWaitMs = 1000;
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

    /// The menu of the tray item, supplied by the menu layout (not owned);
    /// its networks section goes after the item tagged 9.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }

    /// Start-up: tray item and icons now; after the start-up wait, attach (or
    /// log and quit), preferred network; after a second wait, the first
    /// refresh, menu lines and the poll timer (statusShown() then).
    void awakeFromNib();

    QAction *itemWithTag(int tag) const;
    /// The networks in range in the menu; null without a header item.
    NetworkMenuSection *networkSection() const { return m_networkSection; }
    /// Null until a tray may be asked for (on Wayland, until a
    /// StatusNotifierItem host is on the session bus).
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
    /// The anchor that asks the adaptor pane for the properties sheet of a
    /// network in range (velto-prefs --reveal).
    static QString networkSheetAnchor(const QString &name);

public slots:
    /// Starts a poll; its result is shown when it arrives.
    void pollStatus();
    void toggleRadio();
    void configure();
    /// Starts a scan for the menu unless one runs or the last one is recent.
    void scanForMenu();
    /// Joins a network in range (a driver job; see NetworkJoin).
    void chooseNetwork(std::shared_ptr<const ScanInfo> entry);
    /// Asks the application to quit (through terminateRequested()): the
    /// user's Quit.
    void terminate();

signals:
    /// Emitted when the application should quit; main() connects it to
    /// QCoreApplication::quit through a queued connection.
    void terminateRequested(int exitStatus = ExitQuit);
    /// A refresh's result reached the icon and menu.
    void statusShown();
    /// A scan's results are in the menu.
    void networksShown();
    /// A chosen network was joined, or (`keyNeeded`) the preferences host
    /// was asked for its properties sheet.
    void networkChoiceDone(const QString &name, bool keyNeeded);

private:
    void _setRadioMenuItems();
    void _loadPrefNets();
    QIcon loadImage(const QString &name, const QString &themeName) const;
    void showImage(const QIcon &image);
    void setInfoLines(const NetProperties &net);
    void setNetNameTitle();
    void tellNotStored(const QString &name);
    void setItemTitle(int tag, const QString &title);
    void setItemEnabled(int tag, bool enabled);
    void updateToolTip();
    /// Makes and shows the tray item once the desktop offers a tray; logs
    /// once while there is none.
    void showStatusItemWhenTrayAvailable();
    /// Whether asking Qt for a tray now cannot lock us out of a later one.
    static bool statusItemMayBeMade();
    void makeStatusItem();
    void tick();
    void end(ExitStatus status);
    void attachAndJoin();
    void firstRefresh();
    void showStatus();
    void showJoined();
    void readMenuScan();
    void openNetworkSheet(const QString &name);
    /// The notification of a link change, unless the user turned them off.
    void tell(const std::optional<LinkEvents::Event> &event);
    void quitAfterNotifications(ExitStatus status);

    Options m_options;
    std::unique_ptr<DriverSession> m_session;
    NicSnapshot m_snapshot;
    QTimer *m_statusTimer = nullptr;
    QSystemTrayIcon *m_statusBarItem = nullptr;
    QString m_netName;  // as the card reports it
    QString m_strNetName;
    QString m_strLinkQuality;
    QString m_strDataRate;
    SignalHistory m_history;
    QPointer<QMenu> m_menu;
    NetworkMenuSection *m_networkSection = nullptr;
    bool m_menuScanRunning = false;
    QElapsedTimer m_lastMenuScan;
    LinkEvents m_linkEvents;
    DesktopNotifier *m_notifier;
    PreferredNetworks::List m_prefNets;
    QIcon m_imageNone;
    QIcon m_imagePoor, m_imagePoorNotAssoc;
    QIcon m_imageFair, m_imageFairNotAssoc;
    QIcon m_imageGood, m_imageGoodNotAssoc;
    QIcon m_imageExcellent, m_imageExcellentNotAssoc;
    bool m_bLoggedTrayWait = false;
    /// The icon the item shows (or will show once made).
    QIcon m_shownImage;
};
