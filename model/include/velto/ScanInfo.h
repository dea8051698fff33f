#pragma once

#include "velto/NetProperties.h"

#include <QString>

#include <cstdint>
#include <memory>

/// One entry of the scan list: a network the last scans reported, keyed by
/// its BSSID text. Shared by reference (std::shared_ptr); not copyable.
class ScanInfo final {
public:
    /// Name and BSSID "none", ESS, channel 8, no privacy, -100 dB, age 0.
    ScanInfo();
    ScanInfo(const ScanInfo &) = delete;
    ScanInfo &operator=(const ScanInfo &) = delete;

    /// An entry of its own with the same values and age.
    std::shared_ptr<ScanInfo> copy() const;

    QString name() const { return m_strSSID; }
    void setName(const QString &name) { m_strSSID = name; }
    QString bssid() const { return m_strBSSID; }
    void setBSSID(const QString &bssid) { m_strBSSID = bssid; }
    NetworkType type() const { return m_eType; }
    void setType(NetworkType type) { m_eType = type; }
    int32_t channel() const { return m_iChannel; }
    void setChannel(int32_t channel) { m_iChannel = channel; }
    Privacy privacy() const { return m_ePrivacy; }
    void setPrivacy(Privacy privacy) { m_ePrivacy = privacy; }
    int32_t signalStrengthDb() const { return m_iRSSI; }
    void setSignalStrengthDb(int32_t db) { m_iRSSI = db; }

    // The display texts of NetProperties applied to this entry's values.
    QString typeStr() const { return NetProperties::typeStr(m_eType); }
    QString channelStr() const { return NetProperties::channelStr(m_iChannel); }
    QString privacyStr() const { return NetProperties::privacyStr(m_ePrivacy); }
    QString signalStrengthDbStr() const { return NetProperties::signalStrengthDbStr(m_iRSSI); }
    QString signalStrengthPctStr() const { return NetProperties::signalStrengthPctStr(m_iRSSI); }

    /// The BSSID text: entries are keyed by it, never by name.
    QString description() const { return m_strBSSID; }
    /// Exact text comparison of the BSSIDs (letter case matters).
    bool isEqual(const ScanInfo &other) const { return other.description() == description(); }
    bool isEqual(const QString &text) const { return text == description(); }

    void resetAge() { m_iAge = 0; }
    /// Counts one more list update and answers whether the entry is stale,
    /// i.e. was not reset since the previous update.
    bool age();

private:
    QString m_strSSID;
    QString m_strBSSID;
    NetworkType m_eType = NetTypeESS;
    int32_t m_iChannel = 0;
    Privacy m_ePrivacy = PrivacyNONE;
    int32_t m_iRSSI = 0;
    int32_t m_iAge = 0;
};

inline bool operator==(const ScanInfo &a, const ScanInfo &b)
{
    return a.isEqual(b);
}
inline bool operator==(const ScanInfo &a, const QString &text)
{
    return a.isEqual(text);
}
