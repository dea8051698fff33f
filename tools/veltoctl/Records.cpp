/*
 * Translates the driver's records and enums into the words and JSON objects veltoctl prints, and
 * turns the command-line options shared by add and edit into a RecordChange.
 * NetworkOptions::read() validates the key, index, type and channel options, using checkedKey() to
 * refuse a bad key with the pane's own localized messages; applyChange() then writes the resulting
 * fields into a NetProperties. recordJson(), scanJson() and statusJson() build the objects the
 * --json replies carry, with the name functions supplying their string tokens.
 */
#include "Records.h"

#include "velto/LocalizedStrings.h"

#include <QJsonArray>

#include <algorithm>

namespace veltoctl {

QString typeName(NetworkType type)
{
    // The tokens here and in the functions below are what both the tables and the JSON replies
    // show; a value outside the enumerators gives "unknown".
    switch (type) {
    case NetTypeIBSS:
        return QStringLiteral("adhoc");
    case NetTypeESS:
        return QStringLiteral("infrastructure");
    case NetTypeUNKNOWN:
        break;
    }
    return QStringLiteral("unknown");
}

QString privacyName(Privacy privacy)
{
    switch (privacy) {
    case PrivacyNONE:
        return QStringLiteral("none");
    case PrivacyWEP:
        return QStringLiteral("wep");
    case PrivacySSN:
        return QStringLiteral("ssn");
    case PrivacyAES:
        return QStringLiteral("aes");
    }
    return QStringLiteral("unknown");
}

QString keyTypeName(WepKeyDisplayType type)
{
    switch (type) {
    case WepKeyLenHex40:
        return QStringLiteral("hex40");
    case WepKeyLenAscii40:
        return QStringLiteral("text40");
    case WepKeyLenHex104:
        return QStringLiteral("hex104");
    case WepKeyLenAscii104:
        return QStringLiteral("text104");
    case WepKeyLenApplePassword:
        return QStringLiteral("passphrase");
    }
    return QStringLiteral("other");
}

QString levelName(LinkQualityLevel level)
{
    // LinkQualityNone and any unlisted level both give "none".
    switch (level) {
    case LinkQualityNone:
        break;
    case LinkQualityPoor:
        return QStringLiteral("poor");
    case LinkQualityFair:
        return QStringLiteral("fair");
    case LinkQualityGood:
        return QStringLiteral("good");
    case LinkQualityExcellent:
        return QStringLiteral("excellent");
    }
    return QStringLiteral("none");
}

QString radioName(RadioState state)
{
    return state == RadioStateOn ? QStringLiteral("on") : QStringLiteral("off");
}

QString powerSaveName(PowerSaveMode mode)
{
    switch (mode) {
    case PowerSaveCAM:
        return QStringLiteral("cam");
    case PowerSaveMAX:
        return QStringLiteral("max");
    case PowerSaveFast:
        return QStringLiteral("fast");
    }
    // An unlisted mode is printed as its number, so a value outside the enumerators still shows as
    // something distinct.
    return QString::number(int(mode));
}

QString authenticationName(AuthenticationMode mode)
{
    switch (mode) {
    case AuthenticationModeOpen:
        return QStringLiteral("open");
    case AuthenticationModeShared:
        return QStringLiteral("shared");
    case AuthenticationModeAuto:
        return QStringLiteral("auto");
    }
    return QString::number(int(mode));
}

QString mdcName(MdcMode mode)
{
    switch (mode) {
    case MdcNone:
        return QStringLiteral("none");
    case MdcStrict:
        return QStringLiteral("strict");
    case MdcFlex:
        return QStringLiteral("flex");
    }
    return QString::number(int(mode));
}

double rateMbps(int32_t rate)
{
    // A rate of 5 is shown as 5.5 Mbps; every other value passes through, e.g. 11 gives 11.0.
    return rate == 5 ? 5.5 : double(rate);
}

// Looks up a message by key in the pane's string table under the names given, for checkedKey()'s
// refusals.
QString paneText(const char *key)
{
    // The pane's table, compiled into veltoctl under the pane's bundle name.
    return velto::LocalizedStrings::lookup(QStringLiteral("VeltoAdaptor"), QStringLiteral("Velto"),
                                           QString::fromLatin1(key), QStringLiteral("default"));
}

QJsonObject recordJson(const NetProperties &record, int position, bool showKey)
{
    QJsonObject o;
    // Position is left out for a value of 0 or less, so callers without a list position can pass
    // 0.
    if (position > 0)
        o[QStringLiteral("position")] = position;
    o[QStringLiteral("name")] = record.name();
    o[QStringLiteral("type")] = typeName(record.type());
    o[QStringLiteral("channel")] = int(record.channel());
    o[QStringLiteral("security")] = privacyName(record.privacy());
    o[QStringLiteral("keyIndex")] = int(record.wepKeyIndex());
    o[QStringLiteral("useKeyIndex")] = record.useWepKeyIndex();
    // keyType, and key under showKey, are null unless the record uses WEP and has a key; a key
    // stored while privacy is off is not shown.
    const std::shared_ptr<WEPKey> key = record.privacy() == PrivacyWEP ? record.wepKey() : nullptr;
    o[QStringLiteral("keyType")] = key ? QJsonValue(keyTypeName(key->displayType())) : QJsonValue();
    if (showKey)
        o[QStringLiteral("key")] = key ? QJsonValue(key->keyAsString()) : QJsonValue();
    return o;
}

QJsonObject scanJson(const ScanInfo &entry)
{
    QJsonObject o;
    o[QStringLiteral("name")] = entry.name();
    o[QStringLiteral("bssid")] = entry.bssid();
    o[QStringLiteral("channel")] = int(entry.channel());
    o[QStringLiteral("signalDb")] = int(entry.signalStrengthDb());
    // Both the raw dB value and the percentage given by the NetProperties conversion are reported.
    o[QStringLiteral("signalPercent")] = int(NetProperties::convertSignalStrengthDbToPercent(entry.signalStrengthDb()));
    o[QStringLiteral("security")] = privacyName(entry.privacy());
    o[QStringLiteral("type")] = typeName(entry.type());
    return o;
}

QJsonObject statusJson(const NicSnapshot &status)
{
    QJsonObject card;
    card[QStringLiteral("mac")] = status.cardMacAddress;
    card[QStringLiteral("firmware")] = QJsonObject{{QStringLiteral("primary"), status.cardPrimaryFirmwareStr()},
                                                   {QStringLiteral("secondary"), status.cardSecondaryFirmwareStr()}};
    card[QStringLiteral("driverVersion")] = status.driverVersion;
    card[QStringLiteral("radio")] = radioName(status.cardRadioState);
    // Any band other than FreqBandA is reported as "b".
    card[QStringLiteral("band")] = status.cardFreqBand == FreqBandA ? QStringLiteral("a") : QStringLiteral("b");
    card[QStringLiteral("powerSave")] = powerSaveName(status.cardPowerSaveMode);
    card[QStringLiteral("authentication")] = authenticationName(status.cardAuthenticationMode);
    card[QStringLiteral("mdc")] = mdcName(status.cardMdcMode);
    QJsonArray channels;
    // channels is an empty array when there is no network record or it has no allowed list.
    if (status.netProps && status.netProps->allowedChannels())
        for (const int32_t c : *status.netProps->allowedChannels())
            channels.append(int(c));
    card[QStringLiteral("channels")] = channels;

    QJsonObject link;
    // Without a network record, link is an empty object.
    if (const auto &net = status.netProps) {
        const bool connected = net->linkState() == LinkStateConnected;
        link[QStringLiteral("state")] = connected ? QStringLiteral("connected") : QStringLiteral("disconnected");
        link[QStringLiteral("network")] = net->name();
        // The driver has no call for the current network's BSSID.
        link[QStringLiteral("bssid")] = net->bssid() == QLatin1String("none") ? QJsonValue() : QJsonValue(net->bssid());
        link[QStringLiteral("type")] = typeName(net->type());
        link[QStringLiteral("channel")] = int(net->channel());
        link[QStringLiteral("signalDb")] = int(net->signalStrengthDb());
        link[QStringLiteral("signalPercent")] = int(net->signalStrengthPct());
        link[QStringLiteral("quality")] = int(net->linkQuality());
        link[QStringLiteral("level")] = levelName(NetProperties::linkQualityLevel(net->linkQuality()));
        link[QStringLiteral("rateMbps")] = rateMbps(net->dataRate());
        link[QStringLiteral("security")] = privacyName(net->privacy());
        // As the pane's status says: decryption matters only on a link.
        link[QStringLiteral("decryption")] = !connected ? QJsonValue()
            : status.cardDecryptionGood                 ? QJsonValue(QStringLiteral("good"))
                                                        : QJsonValue(QStringLiteral("failing"));
    }
    return QJsonObject{
        {QStringLiteral("present"), true}, {QStringLiteral("card"), card}, {QStringLiteral("link"), link}};
}

void applyChange(NetProperties &record, const RecordChange &change)
{
    if (change.name)
        record.setName(*change.name);
    if (change.type)
        record.setType(*change.type);
    if (change.channel)
        record.setChannel(*change.channel);
    // The sheet stores a key at the index chosen on it, then the index.
    if (change.index) {
        // An index of -1 turns off the key index and leaves the stored index as it was; 0 or more
        // turns it on and sets it.
        record.setUseWepKeyIndex(*change.index >= 0);
        if (*change.index >= 0)
            record.setWepKeyIndex(*change.index);
    }
    // A new key switches privacy to WEP and takes precedence over wepOff; wepOff alone sets
    // privacy to none and keeps the stored keys.
    if (change.key) {
        record.setWepKey(change.key);
        record.setPrivacy(PrivacyWEP);
    } else if (change.wepOff) {
        record.setPrivacy(PrivacyNONE);
    }
    // Every applied change also resets the record's signal to -100 dB and its rate to 11.
    record.setSignalStrengthDb(-100);
    record.setDataRate(11);
}

void NetworkOptions::addTo(QCommandLineParser &parser) const
{
    // The six options that add and edit both take; edit adds its own after these.
    parser.addOptions({key, text, passphrase, index, adhoc, channel});
}

std::shared_ptr<WEPKey> checkedKey(const QString &text, WepKeyDisplayType type, QString *error)
{
    // The sheet's refusals, in its words.
    switch (WEPKey::entryFault(text, type)) {
    case WEPKey::EntryFault::None:
        break;
    // Example: a 12-digit --key is taken as hex104, so the message names the length that
    // numDisplayCharsForType(WepKeyLenHex104) gives.
    case WEPKey::EntryFault::WrongLength:
        *error = paneText("WepKeyWrongLengthMsg") + QStringLiteral(". ") +
            paneText("WepKeyCorrectLengthMsg").arg(WEPKey::numDisplayCharsForType(type));
        return nullptr;
    case WEPKey::EntryFault::NotHexadecimal:
        *error = paneText("WepKeyWrongFormMsg") + QStringLiteral(". ") + paneText("WepKeyHexFormMsg");
        return nullptr;
    case WEPKey::EntryFault::NotLatin1:
        *error = paneText("WepKeyWrongFormMsg") + QStringLiteral(". ") + paneText("WepKeyTextFormMsg");
        return nullptr;
    }
    // On any fault *error is set and null is returned; with no fault the key is built from the
    // text in the given form and *error is left alone.
    auto key = std::make_shared<WEPKey>();
    key->setKeyWithString(text, type);
    return key;
}

std::optional<RecordChange> NetworkOptions::read(const QCommandLineParser &parser,
                                                 const std::shared_ptr<const NetProperties::ChannelList> &channels,
                                                 QString *error) const
{
    RecordChange change;
    // Counted first so that two key options are refused before any key is checked.
    const int keyOptions = int(parser.isSet(key)) + int(parser.isSet(text)) + int(parser.isSet(passphrase));
    if (keyOptions > 1) {
        *error = QStringLiteral("give one of --key, --text and --passphrase");
        return std::nullopt;
    }
    // The form follows from the length, as the sheet's two lengths of each
    // kind: the shorter one unless the entry is longer than it.
    if (parser.isSet(key)) {
        const QString hex = parser.value(key);
        // Example: 10 hex digits pick hex40 and 26 pick hex104; 11 also picks hex104 and then
        // fails its length check. For --text the split is at 5 characters.
        change.key = checkedKey(hex, hex.size() > 10 ? WepKeyLenHex104 : WepKeyLenHex40, error);
    } else if (parser.isSet(text)) {
        const QString t = parser.value(text);
        change.key = checkedKey(t, t.size() > 5 ? WepKeyLenAscii104 : WepKeyLenAscii40, error);
    } else if (parser.isSet(passphrase)) {
        change.key = checkedKey(parser.value(passphrase), WepKeyLenApplePassword, error);
    }
    // A key option whose key failed its check; *error was already set by checkedKey().
    if (keyOptions == 1 && !change.key)
        return std::nullopt;
    if (parser.isSet(index)) {
        bool ok = false;
        const int n = parser.value(index).toInt(&ok);
        // Non-numeric text fails toInt() and is refused like an out-of-range number.
        if (!ok || n < 0 || n >= NetProperties::kNumWepKeys) {
            *error = QStringLiteral("the key index is 0, 1, 2 or 3");
            return std::nullopt;
        }
        change.index = n;
    }
    if (parser.isSet(adhoc))
        change.type = NetTypeIBSS;
    if (parser.isSet(channel)) {
        bool ok = false;
        const int c = parser.value(channel).toInt(&ok);
        // With a list the channel must be one of its entries; without one any channel from 1 to 14
        // is taken. E.g. channel 6 against a list of 1 and 11 is refused with "channel 6 is not
        // one of 1 11".
        const bool allowed =
            ok && (channels ? std::find(channels->begin(), channels->end(), c) != channels->end() : c >= 1 && c <= 14);
        if (!allowed) {
            QStringList list;
            if (channels)
                for (const int32_t a : *channels)
                    list << QString::number(a);
            *error =
                QStringLiteral("channel %1 is not one of %2")
                    .arg(parser.value(channel), channels ? list.join(QLatin1Char(' ')) : QStringLiteral("1 to 14"));
            return std::nullopt;
        }
        change.channel = c;
    }
    // No option set gives an empty change; edit refuses that, add does not.
    return change;
}

}  // namespace veltoctl
