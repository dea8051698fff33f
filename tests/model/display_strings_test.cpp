/*
 * Tests NetProperties' display helpers: the static conversions between decibels and percent and
 * between channel numbers and kHz, the text forms of channels and data rates, the choice of a
 * localized word by value, and the lookup of those words under English and German locales set
 * through LC_ALL. The tables give boundary and out-of-range inputs with the exact result expected,
 * including saturating and truncating cases. The last test checks that each instance getter
 * returns what the matching static helper gives for the stored field.
 */
#include "velto/NetProperties.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(DisplayStrings, SignalPercentage)
{
    // Below 0 dB the table fits (db + 100) * 100 / 60 truncated and clamped to 0..100: -70 gives
    // 30 * 100 / 60 = 50, and -41 gives 5900 / 60 = 98. From 0 up it fits db * 6, so 17 gives 102.
    const std::pair<int32_t, int32_t> cases[] = {
        {-100, 0},
        {-99, 1},
        {-97, 5},
        {-94, 10},
        {-85, 25},
        {-80, 33},
        {-70, 50},
        {-60, 66},
        {-50, 83},
        {-41, 98},
        {-40, 100},
        {-1, 100},  // capped at 100 below 0 dB
        {-101, 0},
        {-500, 0},
        {INT32_MIN, 0},  // below the scale
        {0, 0},
        {1, 6},
        {16, 96},
        {17, 102},  // 0 dB and up: no upper limit
        {INT32_MAX, INT32_MAX},  // saturates instead of overflowing
    };
    for (const auto &[db, pct] : cases)
        EXPECT_EQ(NetProperties::convertSignalStrengthDbToPercent(db), pct) << db;
    EXPECT_EQ(NetProperties::signalStrengthPctStr(-70), "50%");
    EXPECT_EQ(NetProperties::signalStrengthPctStr(17), "102%");
    EXPECT_EQ(NetProperties::signalStrengthDbStr(-100), "-100");
}

TEST(DisplayStrings, ChannelsAndFrequencies)
{
    // Channels up to 14 map to 2407000 + 5000 * channel kHz, so channel 6 gives 2437000; from 15
    // on the base is 5000000, so channel 36 gives 5180000.
    const std::pair<int32_t, uint32_t> toFreq[] = {
        {0, 2407000},  {1, 2412000},  {6, 2437000},  {14, 2477000},  // 14 follows the same rule
        {15, 5075000}, {36, 5180000}, {64, 5320000}, {165, 5825000},
    };
    for (const auto &[channel, kHz] : toFreq)
        EXPECT_EQ(NetProperties::freqFromChannelNum(channel), kHz) << channel;

    // The inverse subtracts the band base and divides by 5000 with truncation: 2414000 gives 7000
    // / 5000 = 1, 0 gives -2407000 / 5000 = -481, and UINT32_MAX falls in the 5 GHz branch and
    // gives 857993.
    const std::pair<uint32_t, int32_t> toChannel[] = {
        {2412000, 1},  {2437000, 6},         {2462000, 11},
        {2477000, 14}, {2407000, 0},         {2414000, 1},  // between channels: rounds toward zero
        {5180000, 36}, {5320000, 64},        {5000000, 0},
        {0, -481},     {UINT32_MAX, 857993},  // far outside any band, but no overflow
    };
    for (const auto &[kHz, channel] : toChannel)
        EXPECT_EQ(NetProperties::channelNumFromFreq(kHz), channel) << kHz;

    const std::pair<int32_t, const char *> texts[] = {
        {1, "1 (2.412 GHz)"},
        {6, "6 (2.437 GHz)"},
        {11, "11 (2.462 GHz)"},
        {36, "36 (5.180 GHz)"},
    };
    for (const auto &[channel, text] : texts)
        EXPECT_EQ(NetProperties::channelStr(channel), text);
}

TEST(DisplayStrings, DataRate)
{
    // Rate 5 is shown as 5.5 rather than 5.0; -1 reinterpreted as 32-bit unsigned becomes
    // 4294967295.
    const std::pair<int32_t, const char *> cases[] = {
        {0, "0.0 Mbps"},   {1, "1.0 Mbps"},   {2, "2.0 Mbps"},           {5, "5.5 Mbps"},
        {11, "11.0 Mbps"}, {54, "54.0 Mbps"}, {-1, "4294967295.0 Mbps"},  // taken as unsigned
    };
    for (const auto &[rate, text] : cases)
        EXPECT_EQ(NetProperties::dataRateStr(rate), text) << rate;
}

TEST(DisplayStrings, WordsChosenByValue)
{
    const auto word = &NetProperties::localizedString;
    // The thresholds are 12 and up Excellent, 8 to 11 Good, 4 to 7 Fair, 1 to 3 Poor, and 0 or
    // below None.
    const std::pair<int32_t, const char *> quality[] = {
        {12, "LinkQualityExcellent"}, {100, "LinkQualityExcellent"}, {11, "LinkQualityGood"}, {8, "LinkQualityGood"},
        {7, "LinkQualityFair"},       {4, "LinkQualityFair"},        {3, "LinkQualityPoor"},  {1, "LinkQualityPoor"},
        {0, "LinkQualityNone"},       {-5, "LinkQualityNone"},
    };
    for (const auto &[value, key] : quality)
        EXPECT_EQ(NetProperties::linkQualityStr(value), word(key)) << value;

    const std::pair<int32_t, const char *> type[] = {
        {0, "NetTypeIBSS"}, {1, "NetTypeESS"}, {2, "NetTypeUNKNOWN"}, {-1, "NetTypeUNKNOWN"}};
    for (const auto &[value, key] : type)
        EXPECT_EQ(NetProperties::typeStr(static_cast<NetworkType>(value)), word(key)) << value;

    // Values outside 0..3 fall back to PrivacyNONE rather than to an unknown word.
    const std::pair<int32_t, const char *> privacy[] = {{0, "PrivacyNONE"}, {1, "PrivacyWEP"},  {2, "PrivacySSN"},
                                                        {3, "PrivacyAES"},  {4, "PrivacyNONE"}, {-1, "PrivacyNONE"}};
    for (const auto &[value, key] : privacy)
        EXPECT_EQ(NetProperties::privacyStr(static_cast<Privacy>(value)), word(key)) << value;

    // Only 0 is connected; every other value, in range or not, reads as disconnected.
    const std::pair<int32_t, const char *> link[] = {
        {0, "LinkStateConnected"}, {1, "LinkStateDisconnected"}, {7, "LinkStateDisconnected"}};
    for (const auto &[value, key] : link)
        EXPECT_EQ(NetProperties::linkStateStr(static_cast<LinkState>(value)), word(key)) << value;
}

// Every key the library looks up, with its English and German text.
struct Text {
    const char *key;
    const char *english;
    const char *german;
};
// The strings are UTF-8 bytes, so the comparisons below build expected values with
// QString::fromUtf8.
const Text kTexts[] = {
    {"NetTypeIBSS", "Ad hoc", "Ad-hoc"},
    {"NetTypeESS", "Infrastructure", "Infrastruktur"},
    {"NetTypeUNKNOWN", "Unknown", "Unbekannt"},
    {"LinkQualityExcellent", "Excellent", "Ausgezeichnet"},
    {"LinkQualityGood", "Good", "Gut"},
    {"LinkQualityFair", "Fair", "M\xC3\xA4\xC3\x9Fig"},
    {"LinkQualityPoor", "Poor", "Schwach"},
    {"LinkQualityNone", "None", "Keine"},
    {"PrivacyNONE", "None", "Keine"},
    {"PrivacyWEP", "WEP", "WEP"},
    {"PrivacySSN", "SSN", "SSN"},
    {"PrivacyAES", "AES", "AES"},
    {"LinkStateConnected", "Connected", "Verbunden"},
    {"LinkStateDisconnected", "Not connected", "Nicht verbunden"},
    {"FreqBandA", "802.11a (5 GHz)", "802.11a (5 GHz)"},
    {"FreqBandB", "802.11b (2.4 GHz)", "802.11b (2,4 GHz)"},
};

class Localized : public ::testing::Test {
protected:
    // Restores the English locale so tests that run afterwards do not inherit the German one.
    void TearDown() override { qputenv("LC_ALL", "C.UTF-8"); }
};

TEST_F(Localized, EnglishAndGermanForEveryKey)
{
    qputenv("LC_ALL", "C.UTF-8");
    for (const Text &t : kTexts)
        EXPECT_EQ(NetProperties::localizedString(t.key), QString::fromUtf8(t.english)) << t.key;
    // Switching LC_ALL takes effect on the next lookup, without reloading anything in the test.
    qputenv("LC_ALL", "de_DE.UTF-8");
    for (const Text &t : kTexts)
        EXPECT_EQ(NetProperties::localizedString(t.key), QString::fromUtf8(t.german)) << t.key;
    EXPECT_EQ(NetProperties::typeStr(NetTypeESS), "Infrastruktur");
}

TEST_F(Localized, MissingKeyReadsDefault)
{
    for (const char *locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        qputenv("LC_ALL", locale);
        // An unknown key yields "default" in both locales instead of an empty string or the key
        // itself.
        EXPECT_EQ(NetProperties::localizedString("NoSuchKey"), "default") << locale;
    }
}

TEST(DisplayStrings, InstanceFormsUseTheRecordsFields)
{
    NetProperties r;
    r.setType(NetTypeIBSS);
    r.setSignalStrengthDb(-70);
    r.setLinkQuality(9);
    r.setLinkState(LinkStateConnected);
    r.setChannel(6);
    // Rate 5 is the value formatted as 5.5 Mbps.
    r.setDataRate(5);
    r.setPrivacy(PrivacyWEP);
    EXPECT_EQ(r.typeStr(), NetProperties::typeStr(NetTypeIBSS));
    EXPECT_EQ(r.signalStrengthPct(), 50);
    EXPECT_EQ(r.signalStrengthDbStr(), "-70");
    EXPECT_EQ(r.signalStrengthPctStr(), "50%");
    EXPECT_EQ(r.linkQualityStr(), NetProperties::linkQualityStr(9));
    EXPECT_EQ(r.linkStateStr(), NetProperties::linkStateStr(LinkStateConnected));
    EXPECT_EQ(r.channelStr(), "6 (2.437 GHz)");
    EXPECT_EQ(r.dataRateStr(), "5.5 Mbps");
    EXPECT_EQ(r.privacyStr(), NetProperties::privacyStr(PrivacyWEP));
}

}  // namespace
