// The commands that talk to the adaptor: status, scan, join, set, watch.
#include "Cli.h"
#include "Records.h"

#include "velto/NetworkJoin.h"
#include "velto/PreferredNetworks.h"
#include "velto/UnixSignalWatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace veltoctl {

namespace {

// The preferred networks file waits this long for the pane's lock.
constexpr int kLockTimeoutMs = 5000;

// Presence is checked before attaching, so a missing card gives ExitNoCard, and only a present
// card that cannot be opened gives ExitDriver. Callers return any nonzero result at once.
int attach(VeltoNIC &nic, const Output &out)
{
    if (!nic.cardIsPresent())
        return out.fail(ExitNoCard, QStringLiteral("no adaptor present"));
    if (!nic.attachToDriver())
        return out.fail(ExitDriver, QStringLiteral("cannot open the adaptor"));
    return ExitOk;
}

// A failed read: the card went meanwhile, or the driver refused.
int readFailed(VeltoNIC &nic, const Output &out, const QString &what)
{
    // Presence is read anew, so a card pulled during the operation is reported as gone rather than
    // as a driver failure. The what text completes either message.
    if (!nic.cardIsPresent())
        return out.fail(ExitNoCard, QStringLiteral("the adaptor went away while %1").arg(what));
    return out.fail(ExitDriver, QStringLiteral("the driver failed while %1").arg(what));
}

// What the pane reads when it attaches: the card's channels and
// information, then the current network and the card's settings, in the
// order of its status tick (the decryption status means something only
// once the network's privacy is known).
bool readStatus(VeltoNIC &nic)
{
    // Each update sits before "&& ok", so every one runs even after an earlier failure; the result
    // is true only if all four succeeded.
    bool ok = nic.updateNetAllowedChannels();
    ok = nic.updateCardInfo() && ok;
    ok = nic.updateNetProperties() && ok;
    ok = nic.updateCardProperties() && ok;
    return ok;
}

// Six rows always appear, and five more when connected. Each label and its colon are padded to 16
// columns; a longer label just pushes its value to the right.
QString statusText(const NicSnapshot &s)
{
    const NetProperties &net = *s.netProps;
    const bool connected = net.linkState() == LinkStateConnected;
    std::vector<QStringList> rows = {
        {QStringLiteral("Card"), QStringLiteral("present, radio %1").arg(radioName(s.cardRadioState))},
        {QStringLiteral("MAC address"), s.cardMacAddress},
        {QStringLiteral("Firmware"), s.cardPrimaryFirmwareStr() + QStringLiteral(" / ") + s.cardSecondaryFirmwareStr()},
        {QStringLiteral("Driver version"), s.driverVersion},
        {QStringLiteral("Settings"),
         QStringLiteral("power save %1, authentication %2, MDC %3")
             .arg(powerSaveName(s.cardPowerSaveMode), authenticationName(s.cardAuthenticationMode),
                  mdcName(s.cardMdcMode))},
        {QStringLiteral("Link"), connected ? QStringLiteral("connected") : QStringLiteral("not connected")},
    };
    if (connected) {
        // The warning is added when the snapshot's decryption flag is false.
        QString security = privacyName(net.privacy());
        if (!s.cardDecryptionGood)
            security += QStringLiteral(" (decryption failing: wrong key?)");
        rows.push_back({QStringLiteral("Network"), QStringLiteral("%1 (%2)").arg(net.name(), typeName(net.type()))});
        rows.push_back({QStringLiteral("Channel"), QString::number(net.channel())});
        rows.push_back({QStringLiteral("Signal"),
                        QStringLiteral("%1 dB (%2%), quality %3 (%4)")
                            .arg(net.signalStrengthDb())
                            .arg(net.signalStrengthPct())
                            .arg(net.linkQuality())
                            .arg(levelName(NetProperties::linkQualityLevel(net.linkQuality())))});
        rows.push_back({QStringLiteral("Rate"), QStringLiteral("%1 Mb/s").arg(rateMbps(net.dataRate()))});
        rows.push_back({QStringLiteral("Security"), security});
    }
    QString text;
    for (const QStringList &row : rows)
        text += (row[0] + QLatin1Char(':')).leftJustified(16) + row[1] + QLatin1Char('\n');
    return text;
}

// The option wins, then VELTO_CTL_SCAN_MS, then 5000. ok ends false for text that is not a number
// or a value outside 0 to 60000, such as "70000". The value returned then must not be used, so
// each caller checks ok first.
int scanTimeMs(const QString &option, bool *ok)
{
    *ok = true;
    QString text = option;
    if (text.isEmpty())
        text = qEnvironmentVariable("VELTO_CTL_SCAN_MS");
    if (text.isEmpty())
        return 5000;  // the pane's scan time
    const int ms = text.toInt(ok);
    *ok = *ok && ms >= 0 && ms <= 60000;
    return ms;
}

// Waits the scan time; a bar on standard error when a person watches it.
void waitForScan(int ms)
{
    // The bar is drawn only when standard error is a terminal. Of its 30 cells, min(elapsed, ms) *
    // 30 / ms are filled, so 2500 ms into a 5000 ms scan gives 15. With ms = 0 the bar is full and
    // the loop ends on its first pass, since elapsed is never below 0.
    const bool tty = isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kWidth = 30;
    for (;;) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (tty) {
            const int done = ms > 0 ? int(std::min<long long>(elapsed, ms) * kWidth / ms) : kWidth;
            fprintf(stderr, "\rScanning [%s%s]", QByteArray(done, '#').constData(),
                    QByteArray(kWidth - done, ' ').constData());
            fflush(stderr);
        }
        if (elapsed >= ms)
            break;
        // Sleeps at most 100 ms, and only what is left near the end, so the wait ends close to ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(100, ms - elapsed)));
    }
    if (tty) {
        // 41 spaces, the width of "Scanning [" plus 30 cells plus "]", erase the bar and leave the
        // cursor at the start of the line.
        fprintf(stderr, "\r%*s\r", kWidth + 11, "");
        fflush(stderr);
    }
}

// The last scan's entry of that name: the strongest, which the card joins.
std::shared_ptr<const ScanInfo> inRange(const VeltoNIC &nic, const QString &name)
{
    // Null entries are skipped. On equal signal the earlier entry stays, since only a stronger one
    // replaces it. Returns null when no entry has the name.
    std::shared_ptr<const ScanInfo> best;
    for (const auto &entry : *nic.scanList())
        if (entry && entry->name() == name && (!best || entry->signalStrengthDb() > best->signalStrengthDb()))
            best = entry;
    return best;
}

int positionOf(const PreferredNetworks::List &list, const QString &name)
{
    // Finds the first non-null record that compares equal to the name; -1 when none does.
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &r) { return r && *r == name; });
    return found == list.end() ? -1 : int(found - list.begin());
}

QString editFailure(PreferredNetworks::EditResult result)
{
    // Saved and Unchanged are no failure and give empty text. The lock cases name the lock file,
    // and a write failure names the list file.
    switch (result) {
    case PreferredNetworks::EditResult::Busy:
        return QStringLiteral("another program holds the preferred networks file (%1)")
            .arg(PreferredNetworks::lockPath(PreferredNetworks::defaultPath()));
    case PreferredNetworks::EditResult::LockFailed:
        return QStringLiteral("cannot lock the preferred networks file (%1)")
            .arg(PreferredNetworks::lockPath(PreferredNetworks::defaultPath()));
    case PreferredNetworks::EditResult::WriteFailed:
        return QStringLiteral("cannot write the preferred networks file %1").arg(PreferredNetworks::defaultPath());
    case PreferredNetworks::EditResult::Saved:
    case PreferredNetworks::EditResult::Unchanged:
        break;
    }
    return QString();
}

}  // namespace

// A parse result ends the command with that code. The card is attached and read before the one
// snapshot is taken, so the text and JSON forms print the same values.
int statusCommand(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("The adaptor and its link."));
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    if (!cl.parser.positionalArguments().isEmpty())
        return out.fail(ExitUsage, QStringLiteral("status takes no arguments"));
    VeltoNIC nic;
    if (const int r = attach(nic, out))
        return r;
    if (!readStatus(nic))
        return readFailed(nic, out, QStringLiteral("reading its state"));
    const NicSnapshot s = NicSnapshot::of(nic);
    if (out.json())
        out.printJson(statusJson(s));
    else
        out.print(statusText(s));
    return ExitOk;
}

int scanCommand(const QStringList &args, bool jsonAlready)
{
    // The arguments and the scan time are checked before the card is touched.
    CommandLine cl(QStringLiteral("Scans and lists the networks in range, strongest first."));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("Read the results MS milliseconds after the start (default 5000)."),
                                  QStringLiteral("MS"));
    cl.parser.addOption(wait);
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    if (!cl.parser.positionalArguments().isEmpty())
        return out.fail(ExitUsage, QStringLiteral("scan takes no arguments"));
    bool ok = false;
    const int ms = scanTimeMs(cl.parser.value(wait), &ok);
    if (!ok)
        return out.fail(ExitUsage, QStringLiteral("the scan time is 0 to 60000 ms"));
    VeltoNIC nic;
    if (const int r = attach(nic, out))
        return r;
    // As the pane's scan: the list emptied, the scan started, and the
    // results read once the scan time is over.
    nic.clearScanList();
    if (!nic.startScan())
        return readFailed(nic, out, QStringLiteral("starting a scan"));
    waitForScan(ms);
    // The card may go during the wait, so presence is checked again before the results are read.
    if (!nic.cardIsPresent())
        return out.fail(ExitNoCard, QStringLiteral("the adaptor went away during the scan"));
    if (!nic.updateScanList())
        return readFailed(nic, out, QStringLiteral("reading the scan's results"));

    // The entries are copied out of the card's list and sorted strongest first; stable_sort keeps
    // the driver's order among equal signals.
    std::vector<std::shared_ptr<const ScanInfo>> entries(nic.scanList()->begin(), nic.scanList()->end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a->signalStrengthDb() > b->signalStrengthDb(); });
    // JSON prints the array even when it is empty; only the text form has its own line for no
    // networks.
    if (out.json()) {
        QJsonArray list;
        for (const auto &e : entries)
            list.append(scanJson(*e));
        out.printJson({{QStringLiteral("networks"), list}});
        return ExitOk;
    }
    if (entries.empty()) {
        out.print(QStringLiteral("No networks in range.\n"));
        return ExitOk;
    }
    std::vector<QStringList> rows;
    for (const auto &e : entries)
        rows.push_back({e->name(), e->bssid(), QString::number(e->channel()),
                        QStringLiteral("%1 dB %2").arg(e->signalStrengthDb()).arg(e->signalStrengthPctStr()),
                        e->privacy() == PrivacyNONE ? QStringLiteral("open") : privacyName(e->privacy()).toUpper(),
                        typeName(e->type())});
    out.print(table({QStringLiteral("NAME"), QStringLiteral("BSSID"), QStringLiteral("CHANNEL"),
                     QStringLiteral("SIGNAL"), QStringLiteral("SECURITY"), QStringLiteral("MODE")},
                    rows));
    return ExitOk;
}

// Everything that can be checked without the card comes first: one name of 1 to 32 QString units,
// --channel only together with --adhoc, and a valid scan time.
int joinCommand(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral(
        "Joins a network as the pane's Connect does: a preferred network with its stored record; another one "
        "found by a scan, as a new preferred network when it is open. With key or ad hoc options the record of "
        "that name is made or changed first, as on the properties sheet. The record goes to the top of the "
        "preferred networks."));
    cl.parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The network's name."));
    const NetworkOptions options;
    options.addTo(cl.parser);
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("The scan time in ms, when a scan is needed (default 5000)."),
                                  QStringLiteral("MS"));
    cl.parser.addOption(wait);
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 1)
        return out.fail(ExitUsage, QStringLiteral("join takes one network name"));
    const QString name = positional.first();
    if (name.isEmpty() || name.size() > 32)
        return out.fail(ExitUsage, QStringLiteral("a network name has 1 to 32 characters"));
    if (cl.parser.isSet(options.channel) && !cl.parser.isSet(options.adhoc))
        return out.fail(ExitUsage, QStringLiteral("--channel is for ad hoc networks (--adhoc)"));
    bool ok = false;
    const int scanMs = scanTimeMs(cl.parser.value(wait), &ok);
    if (!ok)
        return out.fail(ExitUsage, QStringLiteral("the scan time is 0 to 60000 ms"));

    VeltoNIC nic;
    if (const int r = attach(nic, out))
        return r;
    // The channels the card allows: the sheet offers only those.
    nic.updateNetAllowedChannels();
    QString error;
    // The options are checked against those channels; a failure ends as a usage error carrying the
    // reader's message.
    const std::optional<RecordChange> change = options.read(cl.parser, nic.netProps()->allowedChannels(), &error);
    if (!change)
        return out.fail(ExitUsage, error);

    // A name that is neither given options nor stored is looked for in range,
    // as the pane's table of networks in range shows them: a scan first.
    std::shared_ptr<const ScanInfo> entry;
    // A scan runs only when no options are given and the stored list has no such name. entry stays
    // null when the name is not in range.
    if (change->empty() && positionOf(PreferredNetworks::load(), name) < 0) {
        nic.clearScanList();
        if (!nic.startScan())
            return readFailed(nic, out, QStringLiteral("starting a scan"));
        waitForScan(scanMs);
        if (!nic.updateScanList())
            return readFailed(nic, out, QStringLiteral("reading the networks in range"));
        entry = inRange(nic, name);
    }

    std::shared_ptr<NetProperties> record;  // the one joined, a copy of the list's
    QString way;
    bool needsKey = false;
    // The callback edits the list, and returning false leaves record null; that is how every
    // outcome without a join reaches the checks below. Its branches are: in range but not stored,
    // through NetworkJoin::choose; stored; new with options; otherwise nothing.
    const auto result = PreferredNetworks::edit(
        [&](PreferredNetworks::List &list) {
            const int position = positionOf(list, name);
            NetworkJoin::Choice choice;
            if (entry && position < 0) {
                std::shared_ptr<NetProperties::ChannelList> channels;
                if (const auto current = nic.netProps()->allowedChannels())
                    channels = std::make_shared<NetProperties::ChannelList>(*current);
                choice = NetworkJoin::choose(list, *entry, std::move(channels));
                // A network in range that needs a key the options did not give. The flag lets the
                // caller tell this apart from a name not found, since both leave record null.
                if (choice.needsKey()) {
                    needsKey = true;
                    return false;
                }
            } else if (position >= 0) {
                // The stored record, as the preferred table's Connect joins
                // it; with options, as its properties sheet changed it.
                choice.way = NetworkJoin::Way::Preferred;
                choice.index = position;
                choice.record = list[size_t(position)];
                if (!change->empty())
                    applyChange(*choice.record, *change);
            } else if (!change->empty()) {
                // The sheet of a new network: its first channel unless one
                // is given.
                choice.record = std::make_shared<NetProperties>();
                choice.record->setName(name);
                if (const auto channels = choice.record->allowedChannels(); channels && !channels->empty())
                    choice.record->setChannel(channels->front());
                applyChange(*choice.record, *change);
            } else {
                return false;  // stored meanwhile by another program, or not in range
            }
            way = choice.way == NetworkJoin::Way::Preferred ? QStringLiteral("preferred") : QStringLiteral("new");
            NetworkJoin::putOnTop(list, choice);
            // A deep copy, so the join after the edit works on its own record, apart from the
            // list's.
            record = choice.record->deepCopy();
            return true;
        },
        PreferredNetworks::defaultPath(), kLockTimeoutMs);
    // Checked first, since a key request also leaves record null.
    if (needsKey)
        return out.fail(ExitUsage,
                        QStringLiteral("%1 uses WEP: give its key with --key, --text or --passphrase").arg(name));
    // With no record, an Unchanged result is reported as the name not being found, and any other
    // result as a failure of the file.
    if (!record) {
        if (result != PreferredNetworks::EditResult::Unchanged)
            return out.fail(ExitPrefsFile, editFailure(result));
        return out.fail(ExitNotFound, QStringLiteral("%1 is neither a preferred network nor in range").arg(name));
    }

    // The join runs even when the list could not be saved; stored records that separately.
    const NetworkJoin::Steps steps = NetworkJoin::join(nic, *record);
    // What the pane's next status tick reads.
    nic.updateNetProperties();
    nic.updateCardProperties();
    const bool stored = result == PreferredNetworks::EditResult::Saved;
    if (out.json()) {
        // The JSON reply is printed before the failure checks below, so it also appears when the
        // command ends with an error code.
        const QJsonObject status = statusJson(NicSnapshot::of(nic));
        out.printJson({{QStringLiteral("network"), name},
                       {QStringLiteral("way"), way},
                       {QStringLiteral("stored"), stored},
                       {QStringLiteral("joined"), !steps.joinFailed()},
                       {QStringLiteral("channelRefused"), steps.channelRefused()},
                       {QStringLiteral("link"), status[QStringLiteral("link")]}});
    }
    // The pane's words for a failed join; the JSON reply above says it too.
    if (steps.joinFailed() || steps.channelRefused()) {
        QStringList words;
        if (steps.joinFailed())
            words << paneText("JoinFailedMsg").arg(name);
        if (steps.channelRefused())
            words << paneText("ChannelRefusedMsg").arg(*steps.channel);
        Output::warn(words.join(QLatin1Char(' ')));
        // A join failure outranks a file failure: ExitDriver is returned even when the list was
        // not saved either.
        return ExitDriver;
    }
    // Joined but not stored: the warning names the file problem and the exit code reports it, even
    // though the card may be connected.
    if (!stored) {
        Output::warn(editFailure(result));
        return ExitPrefsFile;
    }
    if (!out.json()) {
        const NetProperties &net = *nic.netProps();
        // The link is read just after the join and may not be up yet, hence the second wording.
        out.print(net.linkState() == LinkStateConnected
                      ? QStringLiteral("Joined %1 (channel %2).\n").arg(name).arg(net.channel())
                      : QStringLiteral("Joining %1; not connected yet.\n").arg(name));
    }
    return ExitOk;
}

int setCommand(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("Changes an adaptor setting as the pane's Apply does."));
    cl.parser.addPositionalArgument(QStringLiteral("SETTING"), QStringLiteral("radio, power-save, auth or mdc."));
    cl.parser.addPositionalArgument(QStringLiteral("VALUE"),
                                    QStringLiteral("on|off, cam|max|fast, open|shared|auto, none|strict|flex."));
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    const QStringList positional = cl.parser.positionalArguments();
    if (positional.size() != 2)
        return out.fail(ExitUsage, QStringLiteral("set takes a setting and its value"));
    const QString setting = positional[0];
    const QString value = positional[1];

    // Each setting: its values and the controller's setter.
    struct Setting {
        // A word's index in this list is the value passed to apply.
        QStringList values;
        std::function<bool(VeltoNIC &, int)> apply;
        // Turns what the card reports back into the same words.
        std::function<QString(const VeltoNIC &)> read;
    };
    const std::map<QString, Setting> settings = {
        {QStringLiteral("radio"),
         {{QStringLiteral("off"), QStringLiteral("on")},
          [](VeltoNIC &n, int v) { return n.setCardRadioState(RadioState(v)); },
          [](const VeltoNIC &n) { return radioName(n.cardRadioState()); }}},
        {QStringLiteral("power-save"),
         {{QStringLiteral("cam"), QStringLiteral("max"), QStringLiteral("fast")},
          [](VeltoNIC &n, int v) { return n.setCardPowerSaveMode(PowerSaveMode(v)); },
          [](const VeltoNIC &n) { return powerSaveName(n.cardPowerSaveMode()); }}},
        {QStringLiteral("auth"),
         {{QStringLiteral("open"), QStringLiteral("shared"), QStringLiteral("auto")},
          [](VeltoNIC &n, int v) { return n.setCardAuthenticationMode(AuthenticationMode(v)); },
          [](const VeltoNIC &n) { return authenticationName(n.cardAuthenticationMode()); }}},
        {QStringLiteral("mdc"),
         {{QStringLiteral("none"), QStringLiteral("strict"), QStringLiteral("flex")},
          [](VeltoNIC &n, int v) { return n.setCardMdcMode(MdcMode(v)); },
          [](const VeltoNIC &n) { return mdcName(n.cardMdcMode()); }}},
    };
    const auto found = settings.find(setting);
    if (found == settings.end())
        return out.fail(ExitUsage, QStringLiteral("no setting %1 (radio, power-save, auth, mdc)").arg(setting));
    // The values are listed in the driver's order (off 0, on 1; CAM 0...).
    const int index = int(found->second.values.indexOf(value));
    // indexOf gives -1 for a word that is not listed. "max" for power-save gives 1, which is
    // passed as PowerSaveMode(1).
    if (index < 0)
        return out.fail(ExitUsage,
                        QStringLiteral("%1 is one of %2").arg(setting, found->second.values.join(QLatin1Char(' '))));

    VeltoNIC nic;
    if (const int r = attach(nic, out))
        return r;
    // A failed set is reported either as a vanished card or as a refusal by the driver.
    if (!found->second.apply(nic, index)) {
        if (!nic.cardIsPresent())
            return out.fail(ExitNoCard, QStringLiteral("the adaptor went away"));
        return out.fail(ExitDriver, QStringLiteral("the adaptor refused %1 %2").arg(setting, value));
    }
    // As after the pane's Apply: the card read anew.
    nic.updateCardInfo();
    nic.updateCardProperties();
    // The reply shows the setting as read back from the card, not the word that was given.
    const QString now = found->second.read(nic);
    if (out.json())
        out.printJson({{QStringLiteral("setting"), setting}, {QStringLiteral("value"), now}});
    else
        out.print(QStringLiteral("%1 %2\n").arg(setting, now));
    return ExitOk;
}

namespace {

// What `watch` reports a change of.
struct Watched {
    bool present = false;
    bool connected = false;
    QString network;
    LinkQualityLevel level = LinkQualityNone;
    int32_t signalDb = 0;

    // signalDb is left out of the comparison, so a change of decibels alone is not reported; a
    // change of level is.
    bool operator==(const Watched &o) const
    {
        return present == o.present && connected == o.connected && network == o.network && level == o.level;
    }
};

// The timer calls tick every interval. m_last stays empty until the first report, so the first
// tick always reports. m_out is held by reference and must outlive the watcher.
class Watcher : public QObject {
public:
    Watcher(const Output &out, int intervalMs) : m_out(out)
    {
        connect(&m_timer, &QTimer::timeout, this, &Watcher::tick);
        m_timer.start(intervalMs);
    }

    void tick()
    {
        Watched now;
        now.present = m_nic.cardIsPresent();
        // If attaching fails, m_attached stays false: the state shows present but not connected,
        // and the next tick calls attachToDriver again. An attachment whose connection has closed
        // goes through attachAgainIfLost instead.
        if (now.present) {
            // The card came (back): attach anew, as the tray item's launcher
            // starts it when the card appears.
            if (!m_attached || !m_nic.connectionIsOpen())
                m_attached = m_attached ? m_nic.attachAgainIfLost() : m_nic.attachToDriver();
            if (m_attached) {
                m_nic.updateNetProperties();
                const NetProperties &net = *m_nic.netProps();
                now.connected = net.linkState() == LinkStateConnected;
                if (now.connected) {
                    now.network = net.name();
                    now.level = NetProperties::linkQualityLevel(net.linkQuality());
                    now.signalDb = net.signalStrengthDb();
                }
            }
        } else if (m_attached) {
            m_nic.detachFromDriver();
            m_attached = false;
        }
        // Unchanged states print nothing.
        if (m_last && *m_last == now)
            return;
        report(now);
        m_last = now;
    }

private:
    void report(const Watched &now)
    {
        // The event names the first field that differs, in the order presence, link, network.
        // Otherwise it is the level, since equality ignores signalDb.
        QString event = QStringLiteral("initial");
        if (m_last) {
            if (m_last->present != now.present)
                event = QStringLiteral("card");
            else if (m_last->connected != now.connected)
                event = QStringLiteral("link");
            else if (m_last->network != now.network)
                event = QStringLiteral("network");
            else
                event = QStringLiteral("signal");
        }
        // UTC in ISO 8601 with milliseconds.
        const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        if (m_out.json()) {
            QJsonObject o{
                {QStringLiteral("time"), time},
                {QStringLiteral("event"), event},
                {QStringLiteral("present"), now.present},
                {QStringLiteral("link"), now.connected ? QStringLiteral("connected") : QStringLiteral("disconnected")}};
            if (now.connected) {
                o[QStringLiteral("network")] = now.network;
                o[QStringLiteral("level")] = levelName(now.level);
                o[QStringLiteral("signalDb")] = int(now.signalDb);
            }
            m_out.printJson(o);
            return;
        }
        QString text;
        if (!now.present)
            text = QStringLiteral("no adaptor");
        else if (!now.connected)
            text = QStringLiteral("not connected");
        else
            text = QStringLiteral("connected to %1, signal %2 (%3 dB)")
                       .arg(now.network, levelName(now.level))
                       .arg(now.signalDb);
        m_out.print(QStringLiteral("%1 %2: %3\n").arg(time, event, text));
    }

    const Output &m_out;
    VeltoNIC m_nic;
    bool m_attached = false;
    std::optional<Watched> m_last;
    QTimer m_timer;
};

}  // namespace

// The interval must parse and lie in 10 to 60000 ms; the default of 1000 applies when the option
// is not given.
int watchCommand(const QStringList &args, bool jsonAlready)
{
    CommandLine cl(QStringLiteral("One line per change of card presence, link, network or signal level, until "
                                  "interrupted (SIGINT or SIGTERM end it with status 0)."));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Look every MS milliseconds (default 1000)."),
                                      QStringLiteral("MS"), QStringLiteral("1000"));
    cl.parser.addOption(interval);
    if (const auto done = cl.parse(args))
        return *done;
    const Output out = cl.output(jsonAlready);
    if (!cl.parser.positionalArguments().isEmpty())
        return out.fail(ExitUsage, QStringLiteral("watch takes no arguments"));
    bool ok = false;
    const int ms = cl.parser.value(interval).toInt(&ok);
    if (!ok || ms < 10 || ms > 60000)
        return out.fail(ExitUsage, QStringLiteral("the interval is 10 to 60000 ms"));

    velto::UnixSignalWatcher interrupts;
    // Either signal ends the event loop with ExitOk; the lambda ignores which one came.
    QObject::connect(&interrupts, &velto::UnixSignalWatcher::received, QCoreApplication::instance(),
                     [](int) { QCoreApplication::exit(ExitOk); });
    Watcher watcher(out, ms);
    // Without this call, the first line would wait one whole interval.
    watcher.tick();  // the state at the start, at once
    // interrupts and watcher live on this frame until the event loop returns, so both stay in
    // place for as long as it runs.
    return QCoreApplication::exec();
}

}  // namespace veltoctl
