/*
 * Holds the settings and status of one wireless network and reads and writes them through the
 * keyed archiver by string key. The default constructor fills every field with fixed values, while
 * the decoding constructor stores most fields as archived, unchecked. deepCopy duplicates the
 * channel list and each key, so editing the copy's list or keys leaves the original's alone.
 * setWepKeyIndex keeps the WEP key index in range, and wepKey and setWepKey check it again because
 * decoding bypasses that setter. Static helpers make display text and convert between dB and
 * percent and between channel and frequency.
 */
#include "velto/NetProperties.h"

#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"
#include "velto/LocalizedStrings.h"

#include <limits>

namespace {

// Archive keys: renaming one means data archived under the old name is no longer found.
constexpr const char *kName = "VeltoNetName";
constexpr const char *kBSSID = "VeltoBSSID";
constexpr const char *kType = "VeltoNetType";
constexpr const char *kChannel = "VeltoChannel";
constexpr const char *kAllowedChannels = "VeltoAllowedChannels";
constexpr const char *kDataRate = "VeltoDataRate";
constexpr const char *kPrivacy = "VeltoPrivacy";
constexpr const char *kWepKeyIndex = "VeltoWepKeyIndex";
constexpr const char *kUseWepKeyIndex = "VeltoUseWepKeyIndex";
constexpr const char *kWepKeys = "VeltoWepKeys";
constexpr const char *kSignalStrength = "VeltoSignalStrength";
constexpr const char *kLinkQuality = "VeltoLinkQuality";
constexpr const char *kLinkState = "VeltoLinkState";

// The unsigned cast turns negatives into huge values, so one comparison rejects both ends; -1
// becomes 4294967295.
bool isKeyIndex(int32_t index)
{
    return static_cast<uint32_t>(index) < NetProperties::kNumWepKeys;
}

}  // namespace

NetProperties::NetProperties()
{
    setName(QStringLiteral("none"));
    setBSSID(QStringLiteral("none"));
    setType(NetTypeESS);
    setChannel(8);
    // Allowed channels default to 1 through 14.
    auto channels = std::make_shared<ChannelList>();
    channels->reserve(14);
    for (int32_t c = 1; c <= 14; ++c)
        channels->push_back(c);
    setAllowedChannels(std::move(channels));
    setDataRate(11);
    setPrivacy(PrivacyNONE);
    setWepKeyIndex(0);
    setUseWepKeyIndex(false);
    // m_wepKeys is optional; here it is made present and filled with kNumWepKeys default keys.
    m_wepKeys.emplace();
    m_wepKeys->reserve(kNumWepKeys);
    for (int i = 0; i < kNumWepKeys; ++i)
        m_wepKeys->push_back(makeDefaultKey(i));
    setSignalStrengthDb(-100);
    setLinkQuality(0);
    setLinkState(LinkStateDisconnected);
}

NetProperties::NetProperties(velto::KeyedUnarchiver &coder)
{
    setName(coder.decodeStringForKey(kName));
    setBSSID(coder.decodeStringForKey(kBSSID));
    // Assigned directly, bypassing the setters, so out-of-range values are kept as archived.
    m_eType = static_cast<NetworkType>(coder.decodeIntForKey(kType));
    m_iChannel = coder.decodeInt32ForKey(kChannel);
    // Without an archived list the member keeps its initial value.
    if (auto channels = coder.decodeNumberListForKey(kAllowedChannels))
        setAllowedChannels(std::make_shared<ChannelList>(std::move(*channels)));
    m_eDataRate = coder.decodeIntForKey(kDataRate);
    m_ePrivacy = static_cast<Privacy>(coder.decodeIntForKey(kPrivacy));
    // Stored as archived; wepKey() and setWepKey() cope with any value.
    m_iWepKeyIndex = coder.decodeIntForKey(kWepKeyIndex);
    // Only the low 8 bits decide the flag: 256 reads as false, 257 as true.
    m_bUseWepKeyIndex = static_cast<uint8_t>(coder.decodeIntForKey(kUseWepKeyIndex)) != 0;
    // wepKey, setWepKey and encodeWithCoder all handle the list being absent.
    m_wepKeys = coder.decodeObjectListForKey<WEPKey>(kWepKeys, QString::fromLatin1(WEPKey::kArchiveClassName));
    m_iSignalStrengthDb = coder.decodeInt32ForKey(kSignalStrength);
    m_iLinkQuality = coder.decodeIntForKey(kLinkQuality);
    m_eLinkState = static_cast<LinkState>(coder.decodeIntForKey(kLinkState));
}

NetProperties::~NetProperties() = default;

std::shared_ptr<NetProperties> NetProperties::deepCopy() const
{
    auto copy = std::make_shared<NetProperties>();
    copy->m_strName = m_strName;
    copy->m_strBSSID = m_strBSSID;
    copy->m_eType = m_eType;
    copy->m_iChannel = m_iChannel;
    // A fresh list, so the two objects do not share channels; a null list stays null.
    copy->m_allowedChannels = m_allowedChannels ? std::make_shared<ChannelList>(*m_allowedChannels) : nullptr;
    copy->m_eDataRate = m_eDataRate;
    copy->m_ePrivacy = m_ePrivacy;
    copy->m_iWepKeyIndex = m_iWepKeyIndex;
    copy->m_bUseWepKeyIndex = m_bUseWepKeyIndex;
    // Clears the default keys made by the constructor, so an absent source list stays absent in
    // the copy.
    copy->m_wepKeys.reset();
    if (m_wepKeys) {
        copy->m_wepKeys.emplace();
        copy->m_wepKeys->reserve(m_wepKeys->size());
        for (const auto &key : *m_wepKeys)
            copy->m_wepKeys->push_back(key ? key->copy() : nullptr);
    }
    copy->m_iSignalStrengthDb = m_iSignalStrengthDb;
    copy->m_iLinkQuality = m_iLinkQuality;
    copy->m_eLinkState = m_eLinkState;
    return copy;
}

std::shared_ptr<WEPKey> NetProperties::makeDefaultKey(int index)
{
    auto key = std::make_shared<WEPKey>();
    // Five text characters that differ by index.
    key->setKeyWithString(QStringLiteral("velt%1").arg(index), WepKeyLenAscii40);
    return key;
}

void NetProperties::setWepKeyIndex(int32_t index)
{
    // An out-of-range index is ignored and the previous index kept.
    if (isKeyIndex(index))
        m_iWepKeyIndex = index;
}

void NetProperties::setUseWepKeyIndex(bool use)
{
    m_bUseWepKeyIndex = use;
    // Turning the flag off also resets the index to 0.
    if (!use)
        setWepKeyIndex(0);
}

std::shared_ptr<WEPKey> NetProperties::wepKey() const
{
    if (!m_wepKeys || !isKeyIndex(m_iWepKeyIndex))
        return nullptr;
    const auto index = static_cast<size_t>(m_iWepKeyIndex);
    // The list may be shorter than kNumWepKeys, for example after decoding, so a valid index can
    // still give null.
    return index < m_wepKeys->size() ? (*m_wepKeys)[index] : nullptr;
}

void NetProperties::setWepKey(std::shared_ptr<WEPKey> key)
{
    // A null key, or an archived index outside the key range, leaves the list untouched.
    if (!key || !isKeyIndex(m_iWepKeyIndex))
        return;
    const auto index = static_cast<size_t>(m_iWepKeyIndex);
    if (!m_wepKeys)
        m_wepKeys.emplace();
    // Pads with default keys until the index exists: with one key and index 3, defaults for 1, 2
    // and 3 are added, then slot 3 is replaced.
    while (m_wepKeys->size() <= index)
        m_wepKeys->push_back(makeDefaultKey(static_cast<int>(m_wepKeys->size())));
    (*m_wepKeys)[index] = std::move(key);
}

QString NetProperties::archiveClassName() const
{
    return QString::fromLatin1(kArchiveClassName);
}

void NetProperties::encodeWithCoder(velto::KeyedArchiver &coder) const
{
    coder.encodeString(m_strName, kName);
    coder.encodeString(m_strBSSID, kBSSID);
    coder.encodeInt(m_eType, kType);
    coder.encodeInt32(m_iChannel, kChannel);
    coder.encodeNumberList(m_allowedChannels.get(), kAllowedChannels);
    coder.encodeInt(m_eDataRate, kDataRate);
    coder.encodeInt(m_ePrivacy, kPrivacy);
    coder.encodeInt(m_iWepKeyIndex, kWepKeyIndex);
    coder.encodeInt(m_bUseWepKeyIndex ? 1 : 0, kUseWepKeyIndex);
    if (m_wepKeys) {
        // Non-owning pointers, used only during the call; null keys pass through as null.
        std::vector<const velto::KeyedArchivable *> keys;
        keys.reserve(m_wepKeys->size());
        for (const auto &key : *m_wepKeys)
            keys.push_back(key.get());
        coder.encodeObjectList(&keys, kWepKeys);
    } else {
        // An absent list is passed as null rather than as an empty list.
        coder.encodeObjectList(nullptr, kWepKeys);
    }
    coder.encodeInt32(m_iSignalStrengthDb, kSignalStrength);
    coder.encodeInt(m_iLinkQuality, kLinkQuality);
    coder.encodeInt(m_eLinkState, kLinkState);
}

// Display texts and unit conversions.

QString NetProperties::localizedString(const QString &key)
{
    return velto::LocalizedStrings::lookup(QStringLiteral("VeltoCocoa"), QStringLiteral("Velto"), key,
                                           QStringLiteral("default"));
}

QString NetProperties::typeStr(NetworkType type)
{
    switch (type) {
    case NetTypeIBSS:
        return localizedString(QStringLiteral("NetTypeIBSS"));
    case NetTypeESS:
        return localizedString(QStringLiteral("NetTypeESS"));
    // Any other value, including unchecked decoded ones, shows as unknown.
    default:
        return localizedString(QStringLiteral("NetTypeUNKNOWN"));
    }
}

int32_t NetProperties::convertSignalStrengthDbToPercent(int32_t db)
{
    // Non-negative dB scales by 6 with no cap of 100: 10 gives 60.
    if (db >= 0) {
        // No upper limit, but saturate instead of overflowing.
        const int64_t pct = int64_t{db} * 6;
        return pct > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(pct);
    }
    if (db < -100)
        return 0;
    // Integer division truncates: -70 gives 30*5/3 = 50, -40 gives 100, and -1 gives 165, capped
    // to 100.
    const int32_t pct = (db + 100) * 5 / 3;
    return pct > 100 ? 100 : pct;
}

QString NetProperties::signalStrengthDbStr(int32_t db)
{
    return QString::asprintf("%d", db);
}

QString NetProperties::signalStrengthPctStr(int32_t db)
{
    return QString::asprintf("%d%%", convertSignalStrengthDbToPercent(db));
}

LinkQualityLevel NetProperties::linkQualityLevel(int32_t quality)
{
    // 12 and up is excellent, 8 to 11 good, 4 to 7 fair, 1 to 3 poor, and 0 or below none.
    if (quality > 11)
        return LinkQualityExcellent;
    if (quality > 7)
        return LinkQualityGood;
    if (quality > 3)
        return LinkQualityFair;
    if (quality > 0)
        return LinkQualityPoor;
    return LinkQualityNone;
}

QString NetProperties::linkQualityStr(int32_t quality)
{
    switch (linkQualityLevel(quality)) {
    case LinkQualityExcellent:
        return localizedString(QStringLiteral("LinkQualityExcellent"));
    case LinkQualityGood:
        return localizedString(QStringLiteral("LinkQualityGood"));
    case LinkQualityFair:
        return localizedString(QStringLiteral("LinkQualityFair"));
    case LinkQualityPoor:
        return localizedString(QStringLiteral("LinkQualityPoor"));
    case LinkQualityNone:
        // None leaves the switch to share the final return.
        break;
    }
    return localizedString(QStringLiteral("LinkQualityNone"));
}

int32_t NetProperties::channelNumFromFreq(uint32_t kHz)
{
    const int64_t f = kHz;
    // Below 5 GHz channel 1 is 2412000 kHz, in 5000 kHz steps: 2437000 gives 6. At or above it,
    // 5180000 gives 36.
    if (f < 5000000)
        return static_cast<int32_t>((f - 2412000) / 5000 + 1);
    return static_cast<int32_t>((f - 5000000) / 5000);
}

uint32_t NetProperties::freqFromChannelNum(int32_t channel)
{
    const int64_t c = channel;
    // Far-out channel numbers wrap like the unsigned result type; no band has them.
    const int64_t kHz = c <= 14 ? 2407000 + 5000 * c : 5000000 + 5000 * c;
    return static_cast<uint32_t>(kHz);
}

QString NetProperties::channelStr(int32_t channel)
{
    // Channel 6 prints as "6 (2.437 GHz)".
    return QString::asprintf("%d (%.3f GHz)", channel, freqFromChannelNum(channel) / 1000000.0);
}

QString NetProperties::dataRateStr(int32_t rate)
{
    // Rate 5 shows as 5.5; any other rate is read as unsigned, so -1 shows as 4294967295.0.
    const double mbps = rate == 5 ? 5.5 : static_cast<double>(static_cast<uint32_t>(rate));
    return QString::asprintf("%.1f Mbps", mbps);
}

QString NetProperties::privacyStr(Privacy privacy)
{
    switch (privacy) {
    case PrivacyWEP:
        return localizedString(QStringLiteral("PrivacyWEP"));
    case PrivacySSN:
        return localizedString(QStringLiteral("PrivacySSN"));
    case PrivacyAES:
        return localizedString(QStringLiteral("PrivacyAES"));
    // Any value not listed shows as no privacy.
    default:
        return localizedString(QStringLiteral("PrivacyNONE"));
    }
}

QString NetProperties::linkStateStr(LinkState state)
{
    // Every state other than connected shows as disconnected.
    return localizedString(state == LinkStateConnected ? QStringLiteral("LinkStateConnected")
                                                       : QStringLiteral("LinkStateDisconnected"));
}
