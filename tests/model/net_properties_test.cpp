/*
 * Tests the preferred-network record: the defaults of a new record, how the WEP key index stays
 * within the four keys, how the key list is read and replaced, equality by name, sharing of the
 * objects given to setters, and the archive round trip through PreferredNetworks. Hand-built keyed
 * archives check decoding of records with missing or odd fields. They show that no defaults are
 * applied, that a stored index outside 0..3 is kept, and that a short key list stays usable.
 * roundTrip and decodeOne return null unless exactly one record comes back, so callers can stop
 * with ASSERT_TRUE.
 */
#include "velto/NetProperties.h"
#include "velto/PreferredNetworks.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Encodes the one record with archivedData and decodes it again. The EXPECT records the failure
// when the list is missing or not of length one, and the null return keeps the caller from
// indexing an empty list.
std::shared_ptr<NetProperties> roundTrip(const std::shared_ptr<NetProperties> &r)
{
    auto list = PreferredNetworks::listFromArchivedData(PreferredNetworks::archivedData({r}));
    EXPECT_TRUE(list && list->size() == 1);
    return list && list->size() == 1 ? (*list)[0] : nullptr;
}

// A preferences archive with one record whose body (XML keys and values) is
// given; object 3 is the record, 4 its class, objects from 5 on are free.
QByteArray oneRecordArchive(const std::string &body, const std::string &extraObjects = "")
{
    // The keyed-archive reference form: a dict whose CF$UID integer is an index into $objects, so
    // uid(5) points at the first object given in extraObjects.
    auto uid = [](int n) { return "<dict><key>CF$UID</key><integer>" + std::to_string(n) + "</integer></dict>"; };
    // $objects layout: 0 is the $null string, 1 the root array (NS.objects holds uid 3, class uid
    // 2), 2 the array class, 3 the record dict with the given body and class uid 4, 4 the
    // NetProperties class, and then extraObjects from index 5 on. A body that refers to an object
    // must count from 5 in the order extraObjects lists them.
    const std::string s = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key><integer>100000</integer>
<key>$top</key><dict><key>root</key>)" +
        uid(1) + R"(</dict><key>$objects</key><array><string>$null</string>
<dict><key>NS.objects</key><array>)" +
        uid(3) + "</array><key>$class</key>" + uid(2) + R"(</dict>
<dict><key>$classname</key><string>NSMutableArray</string><key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array></dict>
<dict>)" +
        body + "<key>$class</key>" + uid(4) + R"(</dict>
<dict><key>$classname</key><string>NetProperties</string><key>$classes</key><array><string>NetProperties</string><string>NSObject</string></array></dict>
)" + extraObjects +
        "</array></dict></plist>";
    return QByteArray::fromStdString(s);
}

// Same single-record check as roundTrip, for archives built by hand.
std::shared_ptr<NetProperties> decodeOne(const QByteArray &data)
{
    auto list = PreferredNetworks::listFromArchivedData(data);
    EXPECT_TRUE(list && list->size() == 1);
    return list && list->size() == 1 ? (*list)[0] : nullptr;
}

TEST(NetProperties, NewRecordHasDefaults)
{
    NetProperties r;
    EXPECT_EQ(r.name(), "none");
    EXPECT_EQ(r.bssid(), "none");
    EXPECT_EQ(r.type(), NetTypeESS);
    EXPECT_EQ(r.channel(), 8);
    ASSERT_TRUE(r.allowedChannels());
    EXPECT_EQ(*r.allowedChannels(), (NetProperties::ChannelList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(r.dataRate(), 11);
    EXPECT_EQ(r.privacy(), PrivacyNONE);
    EXPECT_EQ(r.wepKeyIndex(), 0);
    EXPECT_FALSE(r.useWepKeyIndex());
    EXPECT_EQ(r.signalStrengthDb(), -100);
    EXPECT_EQ(r.linkQuality(), 0);
    EXPECT_EQ(r.linkState(), LinkStateDisconnected);

    // Four distinct five-character text keys, each with the default password.
    QSet<QString> texts;
    // wepKey() reads the key at the current index, so stepping the index through 0..3 is how each
    // of the four keys is reached.
    for (int32_t i = 0; i < 4; ++i) {
        r.setWepKeyIndex(i);
        auto key = r.wepKey();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->displayType(), WepKeyLenAscii40);
        EXPECT_EQ(key->keyAsString().size(), 5);
        EXPECT_EQ(key->applePassword(), "ourHouseRadio1");
        texts.insert(key->keyAsString());
    }
    // The set merges equal strings, so a size of 4 shows that the four default keys all differ.
    EXPECT_EQ(texts.size(), 4);
}

TEST(NetProperties, KeyIndexStaysWithinTheFourKeys)
{
    NetProperties r;
    r.setWepKeyIndex(2);
    // Each value outside 0..3, the int32 extremes included, is ignored rather than clamped, so the
    // 2 set before stays.
    for (int32_t bad : {4, -1, 255, INT32_MIN, INT32_MAX}) {
        r.setWepKeyIndex(bad);
        EXPECT_EQ(r.wepKeyIndex(), 2) << bad;
    }
    r.setWepKeyIndex(3);
    EXPECT_EQ(r.wepKeyIndex(), 3);

    r.setUseWepKeyIndex(true);
    EXPECT_EQ(r.wepKeyIndex(), 3);  // choosing explicitly keeps the index
    // Turning explicit choice off resets the index to 0, while turning it on left the index at 3.
    r.setUseWepKeyIndex(false);
    EXPECT_FALSE(r.useWepKeyIndex());
    EXPECT_EQ(r.wepKeyIndex(), 0);
}

TEST(NetProperties, SetWepKeyReplacesOnlyTheCurrentEntry)
{
    NetProperties r;
    // The four keys as held before, compared by pointer afterwards to show that only entry 2 was
    // replaced.
    std::vector<std::shared_ptr<WEPKey>> before;
    for (int32_t i = 0; i < 4; ++i) {
        r.setWepKeyIndex(i);
        before.push_back(r.wepKey());
    }
    auto key = std::make_shared<WEPKey>();
    r.setWepKeyIndex(2);
    r.setWepKey(key);
    EXPECT_EQ(r.wepKey(), key);  // shared, not copied
    for (int32_t i : {0, 1, 3}) {
        r.setWepKeyIndex(i);
        EXPECT_EQ(r.wepKey(), before[static_cast<size_t>(i)]) << i;
    }
    r.setWepKey(nullptr);  // ignored: a record never holds a null key
    // The loop above left the index at 3, whose original key is still in place after the ignored
    // null.
    EXPECT_EQ(r.wepKey(), before[3]);
}

TEST(NetProperties, EqualByExactName)
{
    // b differs only in channel and c only in letter case. Equality looks at the exact name alone,
    // and == and isEqual agree, whether given a record or a plain string.
    NetProperties a, b, c;
    a.setName("Home");
    b.setName("Home");
    b.setChannel(3);
    c.setName("home");
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.isEqual(QStringLiteral("Home")));
    EXPECT_TRUE(a == QStringLiteral("Home"));
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_FALSE(a.isEqual(QStringLiteral("home")));
    EXPECT_EQ(a.description(), "Home");
}

TEST(NetProperties, SettersShareTheirObjects)
{
    NetProperties r;
    auto channels = std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{1, 6, 11});
    r.setAllowedChannels(channels);
    // The push made after setting shows up in the record, because the record holds the same list
    // object.
    channels->push_back(13);
    EXPECT_EQ(r.allowedChannels(), channels);
    EXPECT_EQ(r.allowedChannels()->size(), 4u);
    r.setAllowedChannels(r.allowedChannels());  // setting the same object again is safe
    EXPECT_EQ(r.allowedChannels(), channels);
}

TEST(NetProperties, ArchiveRoundTripKeepsAllFields)
{
    auto r = std::make_shared<NetProperties>();
    // A name with a non-ASCII character, to check that the text survives the archive.
    r->setName(QString::fromUtf8("Caf\xC3\xA9 net"));
    r->setBSSID("00:0A:95:FF:1B:2C");
    r->setType(static_cast<NetworkType>(7));  // any 32-bit value survives
    r->setChannel(36);
    r->setAllowedChannels(std::make_shared<NetProperties::ChannelList>(NetProperties::ChannelList{36, 40, 44}));
    r->setDataRate(5);
    r->setPrivacy(PrivacyWEP);
    r->setWepKeyIndex(2);
    auto key = std::make_shared<WEPKey>();
    ASSERT_TRUE(key->setKeyWithString("0A0B0C0D0E", WepKeyLenHex40));
    r->setWepKey(key);
    r->setUseWepKeyIndex(true);
    r->setSignalStrengthDb(-57);
    // A negative link quality checks that signed values survive.
    r->setLinkQuality(-3);
    r->setLinkState(LinkStateConnected);

    auto b = roundTrip(r);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name(), r->name());
    EXPECT_EQ(b->bssid(), r->bssid());
    EXPECT_EQ(b->type(), 7);
    EXPECT_EQ(b->channel(), 36);
    ASSERT_TRUE(b->allowedChannels());
    EXPECT_EQ(*b->allowedChannels(), *r->allowedChannels());
    EXPECT_EQ(b->dataRate(), 5);
    EXPECT_EQ(b->privacy(), PrivacyWEP);
    EXPECT_EQ(b->wepKeyIndex(), 2);
    EXPECT_TRUE(b->useWepKeyIndex());
    EXPECT_EQ(b->signalStrengthDb(), -57);
    EXPECT_EQ(b->linkQuality(), -3);
    EXPECT_EQ(b->linkState(), LinkStateConnected);
    // The same index is set on both records before each comparison. Entries other than 2 are the
    // default keys, and they must round-trip too.
    for (int32_t i = 0; i < 4; ++i) {
        r->setWepKeyIndex(i);
        b->setWepKeyIndex(i);
        ASSERT_TRUE(b->wepKey());
        EXPECT_EQ(b->wepKey()->displayType(), r->wepKey()->displayType()) << i;
        EXPECT_EQ(b->wepKey()->key(), r->wepKey()->key()) << i;
        EXPECT_EQ(b->wepKey()->applePassword(), r->wepKey()->applePassword()) << i;
    }
}

TEST(NetProperties, ArchiveEntryWithOnlyTheNameAppliesNoDefaults)
{
    // The body sets only the name, as a reference to object 5, which is the string given as
    // extraObjects. No other field is in the archive.
    auto r = decodeOne(oneRecordArchive("<key>VeltoNetName</key><dict><key>CF$UID</key><integer>5</integer></dict>",
                                        "<string>Lonely</string>"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name(), "Lonely");
    // Absent fields decode as null or zero rather than as the constructor's defaults: for example
    // channel 0 instead of 8, no allowed-channel list and no key list.
    EXPECT_TRUE(r->bssid().isNull());
    EXPECT_EQ(r->type(), 0);
    EXPECT_EQ(r->channel(), 0);
    EXPECT_FALSE(r->allowedChannels());
    EXPECT_EQ(r->dataRate(), 0);
    EXPECT_EQ(r->signalStrengthDb(), 0);
    EXPECT_EQ(r->linkState(), LinkStateConnected);
    EXPECT_FALSE(r->useWepKeyIndex());
    EXPECT_FALSE(r->wepKey());  // no key list

    // Setting a key on such a record gives it a key list, safely.
    auto key = std::make_shared<WEPKey>();
    // With no key list at all, setting a key at index 3 must build the list up to that index.
    r->setWepKeyIndex(3);
    r->setWepKey(key);
    EXPECT_EQ(r->wepKey(), key);
    r->setWepKeyIndex(1);
    EXPECT_TRUE(r->wepKey());  // padded with a default key
    // And it still archives and reads back with four keys.
    auto back = roundTrip(r);
    // The reread record must hold four keys, with the key set at index 3 kept byte for byte.
    ASSERT_TRUE(back);
    back->setWepKeyIndex(3);
    ASSERT_TRUE(back->wepKey());
    EXPECT_EQ(back->wepKey()->key(), key->key());
}

TEST(NetProperties, DecodedKeyIndexIsKeptButKeyAccessStaysSafe)
{
    // 7 lies above the four keys and -1 below them. Decoding keeps either one as stored, although
    // setWepKeyIndex would reject both.
    for (int32_t stored : {7, -1}) {
        auto r = decodeOne(oneRecordArchive("<key>VeltoWepKeyIndex</key><integer>" + std::to_string(stored) +
                                            "</integer><key>VeltoUseWepKeyIndex</key><integer>257</integer>"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->wepKeyIndex(), stored);  // stored as archived
        EXPECT_TRUE(r->useWepKeyIndex());  // low 8 bits of 257
        // With the index outside 0..3 and no key list, wepKey() gives null and setWepKey changes
        // nothing.
        EXPECT_FALSE(r->wepKey());
        r->setWepKey(std::make_shared<WEPKey>());  // ignored, no crash
        EXPECT_FALSE(r->wepKey());
    }
}

TEST(NetProperties, ShortDecodedKeyListIsSafe)
{
    // A key list of one key.
    auto uid = [](int n) { return "<dict><key>CF$UID</key><integer>" + std::to_string(n) + "</integer></dict>"; };
    // The extra objects: 5 is the key list (NS.objects holds uid 6, class uid 2), 6 a WEPKey dict
    // with display type 1 and its characters at uid 8, 7 the WEPKey class, and 8 an array of the
    // two integers that read back as the key text checked below.
    const std::string objects = "<dict><key>NS.objects</key><array>" + uid(6) + "</array><key>$class</key>" + uid(2) +
        "</dict><dict><key>VeltoDisplayType</key><integer>1</integer><key>VeltoKeyChars</key>" + uid(8) +
        "<key>$class</key>" + uid(7) + "</dict>" + "<dict><key>$classname</key><string>WEPKey</string></dict>" +
        "<dict><key>NS.objects</key><array><integer>104</integer><integer>105</integer></array><key>$class</key>" +
        uid(2) + "</dict>";
    auto r = decodeOne(oneRecordArchive("<key>VeltoWepKeys</key>" + uid(5), objects));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->wepKey());
    EXPECT_EQ(r->wepKey()->keyAsString(), "hi");
    // Index 2 is past the end of the one-key list, so wepKey() gives null.
    r->setWepKeyIndex(2);
    EXPECT_FALSE(r->wepKey());
    auto key = std::make_shared<WEPKey>();
    // setWepKey at that index extends the list so that the key is held there.
    r->setWepKey(key);
    EXPECT_EQ(r->wepKey(), key);
}

}  // namespace
