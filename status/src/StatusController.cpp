#include "StatusController.h"

#include "NetworkMenuSection.h"
#include "ThemeNamedIcon.h"

#include "velto/DriverSession.h"
#include "velto/LocalizedStrings.h"
#include "velto/NetworkJoin.h"
#include "velto/PrefPaneLocations.h"
#include "velto/SystemLog.h"
#include "velto/UserSettings.h"
#include "velto/VeltoNIC.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>

namespace {

const QString kBundle = QStringLiteral("veltoStatus");
const QString kTable = QStringLiteral("VeltoStatus");
const QString kFallback = QStringLiteral("default");

enum Tag {
    TagNetName = 1,
    TagRadioState = 2,
    TagRadioCommand = 3,
    TagCommand4 = 4,
    TagCommand5 = 5,
    TagLinkQuality = 6,
    TagDataRate = 7,
    TagTitle = 8,
    TagNetworks = 9,
};

// "%@: %@" with the label first.
QString infoLine(const QString &labelKey, const QString &value)
{
    return QStringLiteral("%1: %2").arg(StatusController::localizedString(labelKey), value);
}

QString trendStr(SignalHistory::Trend trend)
{
    switch (trend) {
    case SignalHistory::Trend::Rising:
        return StatusController::localizedString(QStringLiteral("TrendRisingStr"));
    case SignalHistory::Trend::Steady:
        return StatusController::localizedString(QStringLiteral("TrendSteadyStr"));
    case SignalHistory::Trend::Falling:
        return StatusController::localizedString(QStringLiteral("TrendFallingStr"));
    case SignalHistory::Trend::Unknown:
        break;
    }
    return StatusController::localizedString(QStringLiteral("TrendUnknownStr"));
}

// What a poll found: the card gone, or its state.
struct PollResult {
    bool present = false;
    NicSnapshot snapshot;
};

// The start-up's attach and join.
struct StartResult {
    bool attached = false;
    PreferredNetworks::List prefNets;
};

}  // namespace

StatusController::StatusController() : StatusController(Options{})
{
}

StatusController::StatusController(const Options &options, QObject *parent) :
    QObject(parent), m_options(options), m_session(std::make_unique<DriverSession>()),
    m_snapshot(NicSnapshot::initial()), m_notifier(new DesktopNotifier(this))
{
    // The trend needs differences only: a clock the user's time setting
    // cannot move.
    if (!m_options.clock)
        m_options.clock = [] { return int64_t(QDeadlineTimer::current().deadline()); };
}

void StatusController::setMenu(QMenu *menu)
{
    delete m_networkSection;
    m_networkSection = nullptr;
    m_menu = menu;
    QAction *header = itemWithTag(TagNetworks);
    if (!header)
        return;
    m_networkSection = new NetworkMenuSection(menu, header, &StatusController::localizedString, this);
    connect(m_networkSection, &NetworkMenuSection::networkChosen, this, &StatusController::chooseNetwork);
    // Before the menu is on screen: "Scanning…" shows in it from the start.
    connect(menu, &QMenu::aboutToShow, this, &StatusController::scanForMenu);
}

StatusController::~StatusController()
{
    if (m_statusTimer)
        m_statusTimer->stop();
    // Ends a driver call in flight at once rather than wait for the driver.
    m_session->stop();
}

bool StatusController::isBusy() const
{
    return m_session->isBusy();
}

QString StatusController::localizedString(const QString &key)
{
    return velto::LocalizedStrings::lookup(kBundle, kTable, key, kFallback);
}

QString StatusController::prefsHostPath()
{
    const QString env = qEnvironmentVariable("VELTO_PREFS_HOST");
    if (!env.isEmpty())
        return env;
    // Installed side by side with this program.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/velto-prefs"));
}

QString StatusController::paneBundlePath()
{
    const QString env = qEnvironmentVariable("VELTO_PANE_BUNDLE");
    if (!env.isEmpty())
        return env;
    // Relative to this program's folder, so a relocated prefix still works.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(velto::prefpanes::kPaneDirFromBinDir) + QLatin1Char('/') +
                           QString::fromUtf8(velto::prefpanes::kAdaptorPaneBundle));
}

QString StatusController::networkSheetAnchor(const QString &name)
{
    return QStringLiteral("network:") + name;
}

QAction *StatusController::itemWithTag(int tag) const
{
    if (!m_menu)
        return nullptr;
    // Depth-first, so a layout may group lines in submenus.
    QList<QMenu *> menus{m_menu.data()};
    while (!menus.isEmpty()) {
        QMenu *menu = menus.takeFirst();
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == tag)
                return action;
            if (action->menu())
                menus.append(action->menu());
        }
    }
    return nullptr;
}

bool StatusController::isPolling() const
{
    return m_statusTimer && m_statusTimer->isActive();
}

QIcon StatusController::image(const QString &name) const
{
    const std::pair<const char *, const QIcon *> images[] = {
        {"signalNone", &m_imageNone},
        {"signalPoor", &m_imagePoor},
        {"signalPoorNotAssoc", &m_imagePoorNotAssoc},
        {"signalFair", &m_imageFair},
        {"signalFairNotAssoc", &m_imageFairNotAssoc},
        {"signalGood", &m_imageGood},
        {"signalGoodNotAssoc", &m_imageGoodNotAssoc},
        {"signalExcellent", &m_imageExcellent},
        {"signalExcellentNotAssoc", &m_imageExcellentNotAssoc},
    };
    for (const auto &[n, icon] : images)
        if (name == QLatin1String(n))
            return *icon;
    return {};
}

QIcon StatusController::loadImage(const QString &name, const QString &themeName) const
{
    // Looked up by name and type "GIF"; a high-density variant "<name>@2x"
    // is added when present. A missing file leaves the icon empty. The
    // pixels are always ours; the theme name goes with them for the
    // StatusNotifierItem tray (ThemeNamedIcon).
    const QString base = m_options.resourceRoot + QLatin1Char('/') + name;
    QIcon icon;
    for (const QString &type : {QStringLiteral("GIF"), QStringLiteral("gif")}) {
        const QString path = base + QLatin1Char('.') + type;
        if (!QFileInfo::exists(path))
            continue;
        icon.addFile(path);
        const QString large = base + QStringLiteral("@2x.") + type;
        if (QFileInfo::exists(large))
            icon.addFile(large);
        break;
    }
    return ThemeNamedIcon::make(icon, themeName);
}

void StatusController::awakeFromNib()
{
    // Each image also under its name in the hicolor theme (see desktop/).
    m_imageNone = loadImage(QStringLiteral("signalNone"), QStringLiteral("velto-signal-none"));
    m_imagePoor = loadImage(QStringLiteral("signalPoor"), QStringLiteral("velto-signal-poor"));
    m_imagePoorNotAssoc =
        loadImage(QStringLiteral("signalPoorNotAssoc"), QStringLiteral("velto-signal-poor-unassociated"));
    m_imageFair = loadImage(QStringLiteral("signalFair"), QStringLiteral("velto-signal-fair"));
    m_imageFairNotAssoc =
        loadImage(QStringLiteral("signalFairNotAssoc"), QStringLiteral("velto-signal-fair-unassociated"));
    m_imageGood = loadImage(QStringLiteral("signalGood"), QStringLiteral("velto-signal-good"));
    m_imageGoodNotAssoc =
        loadImage(QStringLiteral("signalGoodNotAssoc"), QStringLiteral("velto-signal-good-unassociated"));
    m_imageExcellent = loadImage(QStringLiteral("signalExcellent"), QStringLiteral("velto-signal-excellent"));
    m_imageExcellentNotAssoc =
        loadImage(QStringLiteral("signalExcellentNotAssoc"), QStringLiteral("velto-signal-excellent-unassociated"));

    showImage(m_imageNone);
    showStatusItemWhenTrayAvailable();

    // The driver is given time to settle after the card appeared, and again
    // after the join; the event loop runs meanwhile.
    QTimer::singleShot(m_options.startupWaitMs, this, &StatusController::attachAndJoin);
}

bool StatusController::statusItemMayBeMade()
{
    // Qt decides between its StatusNotifierItem tray and the X tray once, on
    // the first tray call, and keeps to it. On Wayland the X tray does not
    // exist, so a decision taken before the panel's watcher is on the bus (a
    // session starting us before its panel) would leave us without an item
    // for good: no tray call there until a watcher with a host is present.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // Bounded: a panel that does not answer is no tray yet.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void StatusController::makeStatusItem()
{
    m_statusBarItem = new QSystemTrayIcon(this);
    m_statusBarItem->setContextMenu(m_menu);
    // The menu is the item's only interface, so a plain click opens it too.
    // Only where the item has a place on screen (the X tray); a
    // StatusNotifier host opens the exported menu itself.
    connect(m_statusBarItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_menu && reason == QSystemTrayIcon::Trigger && !m_menu->isVisible() &&
            m_statusBarItem->geometry().isValid())
            m_menu->popup(QCursor::pos());
    });
    // Qt's D-Bus tray gives the menu a platform menu to export it; the X
    // tray draws the QMenu itself.
    if (m_networkSection && m_menu)
        m_networkSection->setExported(m_menu->platformMenu() != nullptr);
    if (!m_strNetName.isEmpty())
        setNetNameTitle();
    // What the item would show had it been there from the start.
    m_statusBarItem->setIcon(m_shownImage);
    if (m_strNetName.isEmpty())
        m_statusBarItem->setToolTip(localizedString(QStringLiteral("TitleStr")));
    else
        updateToolTip();
}

void StatusController::attachAndJoin()
{
    m_session->post<StartResult>(
        [](VeltoNIC &nic) {
            StartResult r;
            r.attached = nic.attachToDriver();
            if (!r.attached)
                return r;
            r.prefNets = PreferredNetworks::load();
            // The controller keeps the key it is given: give it a record of
            // its own, the list goes to the interface.
            if (!r.prefNets.empty() && r.prefNets.front())
                nic.connectTo(*r.prefNets.front()->deepCopy());
            return r;
        },
        this,
        [this](StartResult r) {
            if (!r.attached) {
                velto::systemLog(QStringLiteral("Cannot initialize driver API"));
                end(ExitNoDriver);
                return;
            }
            m_prefNets = std::move(r.prefNets);
            QTimer::singleShot(m_options.startupWaitMs, this, &StatusController::firstRefresh);
        });
}

void StatusController::firstRefresh()
{
    m_session->post<NicSnapshot>(
        [](VeltoNIC &nic) {
            // Network first: the decryption status depends on the privacy just read.
            nic.updateNetProperties();
            nic.updateCardProperties();
            nic.updateCardInfo();
            return NicSnapshot::of(nic);
        },
        this,
        [this](NicSnapshot snapshot) {
            m_snapshot = std::move(snapshot);
            if (m_menu) {
                // Qt menus have no automatic enabling; every state is set here.
                for (auto [tag, enabled] : {std::pair{TagRadioState, false},
                                            {TagRadioCommand, true},
                                            {TagTitle, false},
                                            {TagNetName, false},
                                            {TagLinkQuality, false},
                                            {TagDataRate, false},
                                            {TagCommand4, true},
                                            {TagCommand5, true},
                                            {TagNetworks, false}})
                    setItemEnabled(tag, enabled);
            }
            _setRadioMenuItems();
            setItemTitle(TagTitle, localizedString(QStringLiteral("TitleStr")));
            setInfoLines(*m_snapshot.netProps);
            showJoined();
            tell(m_linkEvents.update(m_snapshot));

            m_statusTimer = new QTimer(this);
            m_statusTimer->setInterval(m_options.pollIntervalMs);
            connect(m_statusTimer, &QTimer::timeout, this, &StatusController::tick);
            m_statusTimer->start();
            emit statusShown();
        });
}

void StatusController::tick()
{
    // One poll at a time: a slow driver must not pile polls up.
    if (!m_session->isBusy())
        pollStatus();
    if (isPolling())
        showStatusItemWhenTrayAvailable();
}

void StatusController::pollStatus()
{
    m_session->post<PollResult>(
        [](VeltoNIC &nic) {
            PollResult r;
            r.present = nic.cardIsPresent();
            if (!r.present)
                return r;
            nic.updateNetProperties();
            // The card went and came back between two polls: our connection is
            // gone although the card is present. Attach again rather than show
            // nothing for good.
            if (nic.attachAgainIfLost())
                nic.updateNetProperties();
            nic.updateCardProperties();
            r.snapshot = NicSnapshot::of(nic);
            return r;
        },
        this,
        [this](PollResult r) {
            if (!isPolling() && m_statusTimer)
                return;  // quitting: the card went at an earlier poll
            if (!r.present) {
                if (m_statusTimer)
                    m_statusTimer->stop();
                tell(m_linkEvents.cardRemoved());
                quitAfterNotifications(ExitCardGone);
                return;
            }
            m_snapshot = std::move(r.snapshot);
            m_history.addStatus(m_options.clock(), m_snapshot.netProps.get());
            showStatus();
            tell(m_linkEvents.update(m_snapshot));
        });
}

void StatusController::showStatus()
{
    _setRadioMenuItems();
    const NetProperties &net = *m_snapshot.netProps;
    const QIcon *working = &m_imageNone;
    const QIcon *notWorking = &m_imageNone;
    switch (NetProperties::linkQualityLevel(net.linkQuality())) {
    case LinkQualityExcellent:
        working = &m_imageExcellent;
        notWorking = &m_imageExcellentNotAssoc;
        break;
    case LinkQualityGood:
        working = &m_imageGood;
        notWorking = &m_imageGoodNotAssoc;
        break;
    case LinkQualityFair:
        working = &m_imageFair;
        notWorking = &m_imageFairNotAssoc;
        break;
    case LinkQualityPoor:
        working = &m_imagePoor;
        notWorking = &m_imagePoorNotAssoc;
        break;
    case LinkQualityNone:
        break;
    }
    const bool linkWorks = net.linkState() == LinkStateConnected && m_snapshot.cardDecryptionGood;
    showImage(linkWorks ? *working : *notWorking);
    setInfoLines(net);
    showJoined();
    emit statusShown();
}

void StatusController::showJoined()
{
    if (!m_networkSection)
        return;
    const NetProperties &net = *m_snapshot.netProps;
    m_networkSection->setJoined(net.linkState() == LinkStateConnected ? net.name() : QString());
}

void StatusController::scanForMenu()
{
    // Not before the start-up's attach, and one scan at a time.
    if (!m_networkSection || !m_statusTimer || m_menuScanRunning)
        return;
    if (m_lastMenuScan.isValid() && m_lastMenuScan.elapsed() < m_options.scanMaxAgeMs)
        return;
    m_menuScanRunning = true;
    m_lastMenuScan.start();
    m_networkSection->setScanning(true);
    // The results are read a scan's time later whether or not the driver
    // took the scan, as the pane does; the menu shows what there is.
    m_session->post<bool>(
        [](VeltoNIC &nic) { return nic.startScan(); }, this,
        [this](bool) { QTimer::singleShot(m_options.scanResultDelayMs, this, &StatusController::readMenuScan); });
}

void StatusController::readMenuScan()
{
    m_session->post<NetworkMenuSection::Entries>(
        [](VeltoNIC &nic) {
            NetworkMenuSection::Entries list;
            if (!nic.cardIsPresent())
                return list;  // the next poll ends the tray item
            nic.updateScanList();
            const auto entries = nic.scanList();
            list.reserve(entries->size());
            for (const auto &entry : *entries)
                list.push_back(entry->copy());
            return list;
        },
        this,
        [this](NetworkMenuSection::Entries list) {
            m_menuScanRunning = false;
            m_networkSection->setNetworks(list);
            emit networksShown();
        });
}

void StatusController::chooseNetwork(std::shared_ptr<const ScanInfo> entry)
{
    if (!entry)
        return;
    // The job works on an entry of its own.
    const std::shared_ptr<const ScanInfo> copy = entry->copy();
    m_session->post<NetworkJoin::InRange>([copy](VeltoNIC &nic) { return NetworkJoin::joinInRange(nic, *copy); }, this,
                                          [this](NetworkJoin::InRange r) {
                                              if (!r.steps) {
                                                  openNetworkSheet(r.name);
                                              } else if (r.steps->joinFailed()) {
                                                  velto::systemLog(
                                                      QStringLiteral("The driver refused to join %1").arg(r.name));
                                              }
                                              if (r.steps && !r.stored)
                                                  tellNotStored(r.name);
                                              emit networkChoiceDone(r.name, !r.steps.has_value());
                                          });
}

// The file was locked by another program past the wait, not ours, or not
// writable: the join stands, and the user learns the choice was not kept.
void StatusController::tellNotStored(const QString &name)
{
    velto::systemLog(QStringLiteral("The preferred networks file could not be written; %1 is not stored").arg(name));
    if (UserSettings::notificationsEnabled())
        m_notifier->notify(localizedString(QStringLiteral("NotifyNotStoredStr")).arg(name), QString(),
                           QStringLiteral("dialog-warning"), QStringLiteral("network.error"));
}

void StatusController::openNetworkSheet(const QString &name)
{
    // One argument with its value: a name that starts with "-" stays a name.
    QProcess::startDetached(prefsHostPath(),
                            {QStringLiteral("--reveal=") + networkSheetAnchor(name), paneBundlePath()});
}

void StatusController::tell(const std::optional<LinkEvents::Event> &event)
{
    if (!event || !UserSettings::notificationsEnabled())
        return;
    switch (event->kind) {
    case LinkEvents::Event::Joined:
        m_notifier->notify(localizedString(QStringLiteral("NotifyJoinedStr")).arg(event->network), QString(),
                           QStringLiteral("network-wireless"), QStringLiteral("network.connected"));
        break;
    case LinkEvents::Event::LinkLost:
        m_notifier->notify(localizedString(QStringLiteral("NotifyLinkLostStr")).arg(event->network), QString(),
                           QStringLiteral("network-wireless-disconnected"), QStringLiteral("network.disconnected"));
        break;
    case LinkEvents::Event::CannotDecrypt:
        m_notifier->notify(localizedString(QStringLiteral("NotifyCannotDecryptStr")).arg(event->network),
                           localizedString(QStringLiteral("NotifyCannotDecryptBodyStr")),
                           QStringLiteral("dialog-password"), QStringLiteral("network.error"));
        break;
    case LinkEvents::Event::CardRemoved:
        m_notifier->notify(localizedString(QStringLiteral("NotifyCardRemovedStr")), QString(),
                           QStringLiteral("network-wireless-disconnected"), QStringLiteral("device.removed"));
        break;
    }
}

void StatusController::quitAfterNotifications(ExitStatus status)
{
    // A notification still on its way would be lost with the program: wait
    // for its answer, for a bounded time.
    if (m_notifier->pending() == 0) {
        end(status);
        return;
    }
    auto quit = std::make_shared<bool>(false);
    auto once = [this, status, quit] {
        if (*quit)
            return;
        *quit = true;
        end(status);
    };
    connect(m_notifier, &DesktopNotifier::idle, this, once, Qt::SingleShotConnection);
    QTimer::singleShot(m_options.notificationWaitMs, this, once);
}

void StatusController::toggleRadio()
{
    const RadioState next = m_snapshot.cardRadioState == RadioStateOn ? RadioStateOff : RadioStateOn;
    m_session->post<NicSnapshot>(
        [next](VeltoNIC &nic) {
            nic.setCardRadioState(next);
            return NicSnapshot::of(nic);
        },
        this,
        [this](NicSnapshot snapshot) {
            m_snapshot.cardRadioState = snapshot.cardRadioState;
            _setRadioMenuItems();
        });
}

void StatusController::configure()
{
    // No shell: the paths go to the host program as they are. A missing host
    // or pane simply does nothing, like a pane that is not installed.
    QProcess::startDetached(prefsHostPath(), {paneBundlePath()});
}

void StatusController::terminate()
{
    end(ExitQuit);
}

void StatusController::end(ExitStatus status)
{
    if (m_statusTimer)
        m_statusTimer->stop();
    emit terminateRequested(status);
}

void StatusController::_setRadioMenuItems()
{
    const bool on = m_snapshot.cardRadioState == RadioStateOn;
    setItemTitle(TagRadioState, localizedString(on ? QStringLiteral("CardOnStr") : QStringLiteral("CardOffStr")));
    setItemTitle(TagRadioCommand,
                 localizedString(on ? QStringLiteral("TurnCardOffStr") : QStringLiteral("TurnCardOnStr")));
}

void StatusController::_loadPrefNets()
{
    m_prefNets = PreferredNetworks::load();
}

void StatusController::showImage(const QIcon &image)
{
    m_shownImage = image;
    // The same icon is not sent again each second: a tray host may redraw
    // (or receive the pixmaps over D-Bus) on every change.
    if (m_statusBarItem &&
        (m_statusBarItem->icon().cacheKey() != image.cacheKey() || m_statusBarItem->icon().isNull() != image.isNull()))
        m_statusBarItem->setIcon(image);
}

void StatusController::setInfoLines(const NetProperties &net)
{
    m_netName = net.name();
    m_strNetName = infoLine(QStringLiteral("WirelessNetStr"), m_netName);
    m_strLinkQuality = infoLine(QStringLiteral("LinkQualityStr"), net.linkQualityStr());
    m_strDataRate = infoLine(QStringLiteral("DataRateStr"), net.dataRateStr());
    setNetNameTitle();
    setItemTitle(TagLinkQuality, m_strLinkQuality);
    setItemTitle(TagDataRate, m_strDataRate);
    updateToolTip();
}

// The tooltip shows the name as text; the menu item must not take its "&"
// (or, exported, its "_") for a mnemonic.
void StatusController::setNetNameTitle()
{
    const bool exported = m_networkSection && m_networkSection->isExported();
    setItemTitle(TagNetName,
                 infoLine(QStringLiteral("WirelessNetStr"), NetworkMenuSection::menuText(m_netName, exported)));
}

void StatusController::updateToolTip()
{
    if (!m_statusBarItem)
        return;
    const QString tip = localizedString(QStringLiteral("TitleStr")) + QLatin1Char('\n') + m_strNetName +
        QLatin1Char('\n') + m_strLinkQuality + QLatin1Char('\n') + m_strDataRate + QLatin1Char('\n') +
        infoLine(QStringLiteral("SignalTrendStr"), trendStr(m_history.trend()));
    // Unchanged text is not sent again: on some desktops every change is a
    // round trip to the tray host.
    if (m_statusBarItem->toolTip() != tip)
        m_statusBarItem->setToolTip(tip);
}

void StatusController::setItemTitle(int tag, const QString &title)
{
    if (QAction *item = itemWithTag(tag)) {
        if (item->text() != title)
            item->setText(title);
    }
}

void StatusController::setItemEnabled(int tag, bool enabled)
{
    if (QAction *item = itemWithTag(tag))
        item->setEnabled(enabled);
}

void StatusController::showStatusItemWhenTrayAvailable()
{
    if (m_statusBarItem && m_statusBarItem->isVisible())
        return;
    if (!m_statusBarItem && statusItemMayBeMade())
        makeStatusItem();
    if (m_statusBarItem && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_statusBarItem->show();
        if (m_bLoggedTrayWait)
            velto::systemLog(QStringLiteral("System tray available; showing the status item"));
        return;
    }
    if (!m_bLoggedTrayWait) {
        m_bLoggedTrayWait = true;
        velto::systemLog(QStringLiteral("No system tray yet; waiting for one"));
    }
}
