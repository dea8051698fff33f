/*
 * Holds one network found by a scan, with defaults for a new entry, an age counter for dropping
 * stale entries, and a member-wise copy.
 */
#include "velto/ScanInfo.h"

#include <limits>

ScanInfo::ScanInfo()
{
    setName(QStringLiteral("none"));
    setBSSID(QStringLiteral("none"));
    setType(NetTypeESS);
    setChannel(8);
    setPrivacy(PrivacyNONE);
    setSignalStrengthDb(-100);
    resetAge();
}

bool ScanInfo::age()
{
    // An entry kept for ever must not overflow its count.
    if (m_iAge < std::numeric_limits<int32_t>::max())
        ++m_iAge;
    // True once the count passes 1. updateScanList drops each entry for which this returns true,
    // after resetting the age of every entry the driver still reports.
    return m_iAge > 1;
}

std::shared_ptr<ScanInfo> ScanInfo::copy() const
{
    // Field by field, age included, so the copy ages on from the same count.
    auto other = std::make_shared<ScanInfo>();
    other->m_strSSID = m_strSSID;
    other->m_strBSSID = m_strBSSID;
    other->m_eType = m_eType;
    other->m_iChannel = m_iChannel;
    other->m_ePrivacy = m_ePrivacy;
    other->m_iRSSI = m_iRSSI;
    other->m_iAge = m_iAge;
    return other;
}
