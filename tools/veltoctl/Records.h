// The model's values as veltoctl shows and takes them: stable words and
// JSON objects for records, scan entries and the adaptor's status, and the
// network options shared by `join` and `networks add|edit`, checked as the
// properties sheet checks them.
#pragma once

#include "Cli.h"

#include "velto/NetProperties.h"
#include "velto/NicSnapshot.h"
#include "velto/ScanInfo.h"
#include "velto/VeltoNIC.h"
#include "velto/WEPKey.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace veltoctl {

// Words that stay the same in every locale (JSON values and option values).
QString typeName(NetworkType type);
QString privacyName(Privacy privacy);
QString keyTypeName(WepKeyDisplayType type);
QString levelName(LinkQualityLevel level);
QString radioName(RadioState state);
QString powerSaveName(PowerSaveMode mode);
QString authenticationName(AuthenticationMode mode);
QString mdcName(MdcMode mode);
/// The data rate in Mbit/s as a number (the driver's 5 is 5.5).
double rateMbps(int32_t rate);

/// A text of the pane's strings table, so that veltoctl says what the pane
/// says (a wrong key, a failed join) in the user's language.
QString paneText(const char *key);

/// {"name", "type", "channel", "security", "keyIndex", "useKeyIndex",
/// "keyType"} and, with `showKey`, "key" (the key in its display form).
/// "position" (1 is the most preferred) when `position` > 0.
QJsonObject recordJson(const NetProperties &record, int position, bool showKey);
/// {"name", "bssid", "channel", "signalDb", "signalPercent", "security",
/// "type"}.
QJsonObject scanJson(const ScanInfo &entry);
/// {"present": true, "card": {...}, "link": {...}}; see the README.
QJsonObject statusJson(const NicSnapshot &status);

/// A change of a network record, as the properties sheet's OK makes it.
struct RecordChange {
    std::optional<QString> name;
    std::optional<NetworkType> type;
    std::optional<int32_t> channel;
    /// WEP on with this key (already checked) at the record's key index.
    std::shared_ptr<WEPKey> key;
    bool wepOff = false;
    /// Use this key index (0 to 3); -1 to stop using one.
    std::optional<int32_t> index;

    bool empty() const { return !name && !type && !channel && !key && !wepOff && !index; }
};
/// Applies the change as the sheet's OK does (name, type, channel, key at
/// the chosen index, WEP, the index; signal -100 dB and 11 Mbit/s).
void applyChange(NetProperties &record, const RecordChange &change);

/// The options `join` and `networks add|edit` share, and their reading.
struct NetworkOptions {
    QCommandLineOption key{QStringLiteral("key"), QStringLiteral("WEP key: 10 or 26 hexadecimal digits."),
                           QStringLiteral("HEX")};
    QCommandLineOption text{QStringLiteral("text"), QStringLiteral("WEP key: 5 or 13 characters of text."),
                            QStringLiteral("TEXT")};
    QCommandLineOption passphrase{QStringLiteral("passphrase"),
                                  QStringLiteral("WEP key made from a network password (40 bits)."),
                                  QStringLiteral("PASS")};
    QCommandLineOption index{QStringLiteral("index"), QStringLiteral("Use WEP key index N (0 to 3)."),
                             QStringLiteral("N")};
    QCommandLineOption adhoc{QStringLiteral("adhoc"), QStringLiteral("An ad hoc (computer-to-computer) network.")};
    QCommandLineOption channel{QStringLiteral("channel"), QStringLiteral("Channel of an ad hoc network."),
                               QStringLiteral("C")};

    void addTo(QCommandLineParser &parser) const;
    /// The change the options ask for; on a wrong value, the message (the
    /// sheet's own for a key) goes to `*error` and nothing is returned.
    /// `channels`: the channels a record may use (the card's, or the
    /// record's own list); null allows 1 to 14.
    std::optional<RecordChange> read(const QCommandLineParser &parser,
                                     const std::shared_ptr<const NetProperties::ChannelList> &channels,
                                     QString *error) const;
};

/// The key checked as the sheet checks it on OK: the length of the form,
/// then its characters. Null, with the sheet's message in `*error`, when
/// the sheet would refuse it.
std::shared_ptr<WEPKey> checkedKey(const QString &text, WepKeyDisplayType type, QString *error);

}  // namespace veltoctl
