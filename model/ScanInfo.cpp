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
    return m_iAge > 1;
}
