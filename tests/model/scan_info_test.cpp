/*
 * Checks ScanInfo's default values, its age counter, its identity by exact BSSID, and that its
 * display texts agree with NetProperties' conversions.
 */
#include "velto/ScanInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanInfo, NewEntryHasDefaults)
{
    ScanInfo e;
    EXPECT_EQ(e.name(), "none");
    EXPECT_EQ(e.bssid(), "none");
    EXPECT_EQ(e.type(), NetTypeESS);
    EXPECT_EQ(e.channel(), 8);
    EXPECT_EQ(e.privacy(), PrivacyNONE);
    EXPECT_EQ(e.signalStrengthDb(), -100);
    EXPECT_FALSE(e.age());  // count was 0
}

TEST(ScanInfo, AgeingMarksEntriesNotSeenAgain)
{
    ScanInfo e;
    EXPECT_FALSE(e.age());
    // After a reset, the first age() returns false and every later call returns true until the
    // next resetAge().
    EXPECT_TRUE(e.age());
    EXPECT_TRUE(e.age());
    e.resetAge();
    EXPECT_FALSE(e.age());
    EXPECT_TRUE(e.age());
}

TEST(ScanInfo, KeyedByExactBssid)
{
    ScanInfo a, b, c;
    a.setBSSID("00:0A:95:FF:1B:2C");
    a.setName("home");
    b.setBSSID("00:0A:95:FF:1B:2C");
    b.setName("other name");
    c.setBSSID("00:0A:95:FF:1B:2D");
    c.setName("home");
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.isEqual(c));  // same name, other BSSID
    EXPECT_TRUE(a.isEqual(QStringLiteral("00:0A:95:FF:1B:2C")));
    // BSSID matching is case-sensitive, so the lowercase form of the same address does not match.
    EXPECT_FALSE(a.isEqual(QStringLiteral("00:0a:95:ff:1b:2c")));
    // The network name is not a key, even though it is this entry's name.
    EXPECT_FALSE(a.isEqual(QStringLiteral("home")));
    EXPECT_EQ(a.description(), "00:0A:95:FF:1B:2C");
}

TEST(ScanInfo, TextsMatchNetworkRecordConversions)
{
    ScanInfo e;
    e.setType(NetTypeIBSS);
    e.setChannel(11);
    e.setPrivacy(PrivacyWEP);
    e.setSignalStrengthDb(-70);
    EXPECT_EQ(e.typeStr(), NetProperties::typeStr(NetTypeIBSS));
    EXPECT_EQ(e.channelStr(), "11 (2.462 GHz)");
    EXPECT_EQ(e.privacyStr(), NetProperties::privacyStr(PrivacyWEP));
    EXPECT_EQ(e.signalStrengthDbStr(), "-70");
    // A reading of -70 dB is shown as 50%.
    EXPECT_EQ(e.signalStrengthPctStr(), "50%");
    ScanInfo fresh;
    // A new entry's -100 dB default goes through the same percentage conversion as NetProperties.
    EXPECT_EQ(fresh.signalStrengthPctStr(), NetProperties::signalStrengthPctStr(-100));
}

}  // namespace
