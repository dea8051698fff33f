#pragma once

#include "velto/KeyedArchivable.h"
#include "velto/WEPKey.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velto {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace velto

/// Network type as the driver reports it; every value other than 0 and 1 is
/// an unknown type.
enum NetworkType : int32_t {
    NetTypeIBSS = 0,
    NetTypeESS = 1,
    NetTypeUNKNOWN = 2,
};

enum Privacy : int32_t {
    PrivacyNONE = 0,
    PrivacyWEP = 1,
    PrivacySSN = 2,
    PrivacyAES = 3,
};

/// The link quality in the five steps the front ends show (the tray's icon,
/// the quality text, veltoctl's signal level).
enum LinkQualityLevel : int32_t {
    LinkQualityNone = 0,
    LinkQualityPoor = 1,
    LinkQualityFair = 2,
    LinkQualityGood = 3,
    LinkQualityExcellent = 4,
};

/// Every non-zero value is "not connected".
enum LinkState : int32_t {
    LinkStateConnected = 0,
    LinkStateDisconnected = 1,
};

/// The record of one wireless network: the adaptor's current network, an
/// entry of the preferred networks list, or the record the properties sheet
/// edits. Shared by reference (std::shared_ptr); not copyable.
///
/// The data rate is in whole Mbit/s, except that 5 stands for 5.5.
class NetProperties final : public velto::KeyedArchivable {
public:
    using ChannelList = std::vector<int32_t>;
    using KeyList = std::vector<std::shared_ptr<WEPKey>>;

    static constexpr const char *kArchiveClassName = "NetProperties";
    static constexpr int kNumWepKeys = 4;

    /// Name and BSSID "none", ESS, channel 8, channels 1 to 14, 11 Mbit/s, no
    /// privacy, key index 0 (not chosen), four distinct text keys, -100 dB,
    /// link quality 0, disconnected.
    NetProperties();
    /// Reads the record's keys from an archive. No defaults apply: a missing
    /// number reads 0 and a missing text or list reads as none.
    explicit NetProperties(velto::KeyedUnarchiver &coder);
    ~NetProperties() override;
    NetProperties(const NetProperties &) = delete;
    NetProperties &operator=(const NetProperties &) = delete;

    /// A record of its own with every value of this one, the allowed
    /// channels and the four WEP keys included: nothing is shared, so that
    /// editing either leaves the other as it was. Values are copied as they
    /// are (a key index outside 0 to 3, a missing or short key list).
    std::shared_ptr<NetProperties> deepCopy() const;

    /// The name: records are keyed by it.
    QString description() const { return m_strName; }
    /// True when the other's description equals this record's name, exactly.
    bool isEqual(const NetProperties &other) const { return other.description() == description(); }
    bool isEqual(const QString &text) const { return text == description(); }

    QString name() const { return m_strName; }
    void setName(const QString &name) { m_strName = name; }
    QString bssid() const { return m_strBSSID; }
    void setBSSID(const QString &bssid) { m_strBSSID = bssid; }
    NetworkType type() const { return m_eType; }
    void setType(NetworkType type) { m_eType = type; }
    int32_t channel() const { return m_iChannel; }
    void setChannel(int32_t channel) { m_iChannel = channel; }
    /// Shared with the caller; null for a record read without one.
    std::shared_ptr<ChannelList> allowedChannels() const { return m_allowedChannels; }
    void setAllowedChannels(std::shared_ptr<ChannelList> channels) { m_allowedChannels = std::move(channels); }
    int32_t dataRate() const { return m_eDataRate; }
    void setDataRate(int32_t rate) { m_eDataRate = rate; }
    Privacy privacy() const { return m_ePrivacy; }
    void setPrivacy(Privacy privacy) { m_ePrivacy = privacy; }

    int32_t wepKeyIndex() const { return m_iWepKeyIndex; }
    /// Ignores any index outside 0 to 3.
    void setWepKeyIndex(int32_t index);
    bool useWepKeyIndex() const { return m_bUseWepKeyIndex; }
    /// Clearing the flag also resets the key index to 0.
    void setUseWepKeyIndex(bool use);
    /// The key at the current index; null when the record (read from a file)
    /// has no key there or an index outside 0 to 3.
    std::shared_ptr<WEPKey> wepKey() const;
    /// Replaces the key at the current index with `key` (shared). A record
    /// read from a file with a short or missing key list gets default keys
    /// up to that index first. Ignored for a null key or an index outside
    /// 0 to 3.
    void setWepKey(std::shared_ptr<WEPKey> key);

    int32_t signalStrengthDb() const { return m_iSignalStrengthDb; }
    void setSignalStrengthDb(int32_t db) { m_iSignalStrengthDb = db; }
    int32_t linkQuality() const { return m_iLinkQuality; }
    void setLinkQuality(int32_t quality) { m_iLinkQuality = quality; }
    LinkState linkState() const { return m_eLinkState; }
    void setLinkState(LinkState state) { m_eLinkState = state; }

    // Display texts and unit conversions. Words come from the strings table
    // "Velto" of the bundle "VeltoCocoa"; a missing entry reads "default".
    static QString typeStr(NetworkType type);
    static int32_t convertSignalStrengthDbToPercent(int32_t db);
    static QString signalStrengthDbStr(int32_t db);
    static QString signalStrengthPctStr(int32_t db);
    static LinkQualityLevel linkQualityLevel(int32_t quality);
    static QString linkQualityStr(int32_t quality);
    static int32_t channelNumFromFreq(uint32_t kHz);
    static uint32_t freqFromChannelNum(int32_t channel);
    static QString channelStr(int32_t channel);
    static QString dataRateStr(int32_t rate);
    static QString privacyStr(Privacy privacy);
    static QString linkStateStr(LinkState state);
    /// The library's localized text for `key` ("default" when missing).
    static QString localizedString(const QString &key);

    QString typeStr() const { return typeStr(m_eType); }
    int32_t signalStrengthPct() const { return convertSignalStrengthDbToPercent(m_iSignalStrengthDb); }
    QString signalStrengthDbStr() const { return signalStrengthDbStr(m_iSignalStrengthDb); }
    QString signalStrengthPctStr() const { return signalStrengthPctStr(m_iSignalStrengthDb); }
    QString linkQualityStr() const { return linkQualityStr(m_iLinkQuality); }
    QString linkStateStr() const { return linkStateStr(m_eLinkState); }
    QString channelStr() const { return channelStr(m_iChannel); }
    QString dataRateStr() const { return dataRateStr(m_eDataRate); }
    QString privacyStr() const { return privacyStr(m_ePrivacy); }

    QString archiveClassName() const override;
    void encodeWithCoder(velto::KeyedArchiver &coder) const override;

private:
    static std::shared_ptr<WEPKey> makeDefaultKey(int index);

    QString m_strName;
    QString m_strBSSID;
    NetworkType m_eType = NetTypeIBSS;
    int32_t m_iChannel = 0;
    std::shared_ptr<ChannelList> m_allowedChannels;
    int32_t m_eDataRate = 0;
    Privacy m_ePrivacy = PrivacyNONE;
    int32_t m_iWepKeyIndex = 0;
    bool m_bUseWepKeyIndex = false;
    std::optional<KeyList> m_wepKeys;
    int32_t m_iSignalStrengthDb = 0;
    int32_t m_iLinkQuality = 0;
    LinkState m_eLinkState = LinkStateConnected;
};

inline bool operator==(const NetProperties &a, const NetProperties &b)
{
    return a.isEqual(b);
}
inline bool operator==(const NetProperties &a, const QString &text)
{
    return a.isEqual(text);
}
