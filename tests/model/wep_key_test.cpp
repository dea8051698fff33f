/*
 * Checks WEPKey's length tables, its defaults, hexadecimal, text and password entry, and how it
 * survives an archive round trip. Entry goes through setKeyWithString, which on success stores the
 * bytes, the display type and, for password entries, the password. entryFault is static and
 * classifies a refusal without touching any key. roundTrip encodes one key as a root list with
 * KeyedArchiver and reads it back with KeyedUnarchiver, so the archive tests here also depend on
 * that coder's class-name check.
 */
#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"
#include "velto/WEPKey.h"
#include "velto/WepPassphrase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<int32_t>;

// Returns null when the archive cannot be opened or does not give back exactly one object. A
// decode that fails partway still returns whatever single object came back, but the failed check
// marks the test as failed.
std::shared_ptr<WEPKey> roundTrip(const WEPKey &key)
{
    const QByteArray data = velto::KeyedArchiver::archivedDataWithRootList({&key});
    auto coder = velto::KeyedUnarchiver::fromData(data);
    EXPECT_TRUE(coder);
    if (!coder)
        return nullptr;
    // The name given must match the class name the archived objects carry. An element of another
    // class makes the whole decode fail.
    auto list = coder->decodeRootObjectList<WEPKey>("WEPKey");
    EXPECT_FALSE(coder->failed());
    if (!list || list->size() != 1)
        return nullptr;
    return (*list)[0];
}

TEST(WEPKey, LengthsPerDisplayType)
{
    struct Case {
        int32_t type;
        int32_t displayChars;
        int32_t keyChars;
    };
    // Display characters are what an entry form takes and key characters are the stored bytes. Hex
    // types use two digits per byte (10 for 5, 26 for 13) and text types use one character per
    // byte. The password type accepts 30 characters but keeps 5 bytes. Any type outside the named
    // ones, negative values included, falls back to the 40-bit hex lengths.
    const Case cases[] = {
        {WepKeyLenHex40, 10, 5},
        {WepKeyLenAscii40, 5, 5},
        {WepKeyLenHex104, 26, 13},
        {WepKeyLenAscii104, 13, 13},
        {WepKeyLenApplePassword, 30, 5},
        {5, 10, 5},  // unknown types
        {-1, 10, 5},
        {INT32_MIN, 10, 5},
    };
    for (const Case &c : cases) {
        const auto t = static_cast<WepKeyDisplayType>(c.type);
        // Streaming c.type labels a failure with the raw type number.
        EXPECT_EQ(WEPKey::numDisplayCharsForType(t), c.displayChars) << c.type;
        EXPECT_EQ(WEPKey::numKeyCharsForType(t), c.keyChars) << c.type;
    }
}

TEST(WEPKey, NewKeyHasDefaults)
{
    WEPKey key;
    // A fresh key is a 40-bit hex key with fixed default bytes and a default password. keyAsString
    // renders each byte as two upper-case digits.
    EXPECT_EQ(key.displayType(), WepKeyLenHex40);
    EXPECT_EQ(key.key(), (Bytes{0x83, 0x16, 0x40, 0x29, 0x75}));
    EXPECT_EQ(key.keyAsString(), "8316402975");
    EXPECT_EQ(key.applePassword(), "ourHouseRadio1");
}

TEST(WEPKey, HexEntries)
{
    WEPKey key;
    // Hex input is accepted in either case, and each digit pair read left to right becomes one
    // byte.
    ASSERT_TRUE(key.setKeyWithString("0a1B2c3D4e", WepKeyLenHex40));
    EXPECT_EQ(key.key(), (Bytes{0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));
    EXPECT_EQ(key.keyAsString(), "0A1B2C3D4E");  // upper case, leading zero kept
    EXPECT_EQ(key.description(), key.keyAsString());

    // A 104-bit entry also switches the display type. Hex bytes above 127 are stored as 255 and
    // 254, not as the negative values that text entry produces.
    ASSERT_TRUE(key.setKeyWithString("000102030405060708090aFFfe", WepKeyLenHex104));
    EXPECT_EQ(key.displayType(), WepKeyLenHex104);
    EXPECT_EQ(key.key(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255, 254}));
    EXPECT_EQ(key.keyAsString(), "000102030405060708090AFFFE");
}

// Every refusal changes nothing, and entryFault() names it as a form says
// it: the length first, then the characters.
TEST(WEPKey, RejectedEntriesChangeNothing)
{
    using Fault = WEPKey::EntryFault;
    struct Case {
        const char *why;
        QString text;
        WepKeyDisplayType type;
        Fault fault;
    };
    // "xz" is both short and not hex yet reports WrongLength, which shows that length is judged
    // first. The sign case has the full 26 characters, so its leading minus is caught as
    // NotHexadecimal instead of being read as a negative number. The euro sign has no 8-bit form,
    // so a five-character text entry holding it still fails.
    const Case cases[] = {
        {"9 digits", "012345678", WepKeyLenHex40, Fault::WrongLength},
        {"11 digits", "0123456789A", WepKeyLenHex40, Fault::WrongLength},
        {"26 digits as 40-bit", "000102030405060708090A0B0C", WepKeyLenHex40, Fault::WrongLength},
        {"not hexadecimal", "01234567xz", WepKeyLenHex40, Fault::NotHexadecimal},
        {"not hexadecimal and short", "xz", WepKeyLenHex40, Fault::WrongLength},
        {"sign in a pair", "-1234567890123456789012345", WepKeyLenHex104, Fault::NotHexadecimal},
        {"4 characters", "abcd", WepKeyLenAscii40, Fault::WrongLength},
        {"14 characters", "abcdefghijklmn", WepKeyLenAscii104, Fault::WrongLength},
        {"no 8-bit form",
         QString::fromUtf8("ab\xE2\x82\xAC"
                           "cd"),
         WepKeyLenAscii40, Fault::NotLatin1},
        {"unknown type, wrong length", "abc", static_cast<WepKeyDisplayType>(9), Fault::WrongLength},
    };
    for (const Case &c : cases) {
        WEPKey key;
        // Each case starts from a password entry, so a refusal can be seen to leave the stored
        // password and the type alone.
        ASSERT_TRUE(key.setKeyWithString("my password", WepKeyLenApplePassword));
        const Bytes before = key.key();
        EXPECT_FALSE(key.setKeyWithString(c.text, c.type)) << c.why;
        EXPECT_EQ(key.key(), before) << c.why;
        EXPECT_EQ(key.displayType(), WepKeyLenApplePassword) << c.why;
        EXPECT_EQ(key.applePassword(), "my password") << c.why;
        // entryFault judges the text alone, so it is checked against the same input that the
        // instance refused.
        EXPECT_EQ(WEPKey::entryFault(c.text, c.type), c.fault) << c.why;
    }
    // A password entry has no length limit, so any text yields None.
    for (const auto &[text, type] : {std::pair<QString, WepKeyDisplayType>{"0a1B2c3D4e", WepKeyLenHex40},
                                     {"abcde", WepKeyLenAscii40},
                                     {"any length at all", WepKeyLenApplePassword}})
        EXPECT_EQ(WEPKey::entryFault(text, type), Fault::None) << text.toStdString();
}

TEST(WEPKey, TextEntries)
{
    WEPKey key;
    // Text entry stores each character's code as one byte.
    ASSERT_TRUE(key.setKeyWithString("Ab1 ~", WepKeyLenAscii40));
    EXPECT_EQ(key.key(), (Bytes{'A', 'b', '1', ' ', '~'}));
    EXPECT_EQ(key.keyAsString(), "Ab1 ~");

    // Characters above 127 are stored as signed bytes and shown again.
    const QString latin = QString::fromUtf8("\xC3\xA9t\xC3\xA9-\xC3\xBFxyzabcde");
    // Guards that the text holds exactly the 13 characters a 104-bit text key needs before the
    // indices below are read.
    ASSERT_EQ(latin.size(), 13);
    ASSERT_TRUE(key.setKeyWithString(latin, WepKeyLenAscii104));
    EXPECT_EQ(key.key().size(), 13u);
    EXPECT_EQ(key.key()[0], -23);  // 0xE9
    EXPECT_EQ(key.key()[3], '-');
    EXPECT_EQ(key.key()[4], -1);  // 0xFF
    EXPECT_EQ(key.keyAsString(), latin);
}

TEST(WEPKey, PasswordDerivationMatchesAccessPoints)
{
    // Published 40-bit vectors of a common access point's passphrase generator.
    struct Case {
        const char *passphrase;
        Bytes key;
    };
    const Case cases[] = {
        {"foobar", {0xa4, 0xbe, 0xb3, 0xb8, 0xec}},
        {"z", {0xb5, 0x71, 0x5b, 0x31, 0x21}},
        {"zazazax", {0x20, 0x39, 0xc0, 0x27, 0xb1}},
        {"lorem ipsum", {0xa0, 0x45, 0x99, 0xbf, 0x1b}},
        {"Lorem Ipsum", {0x97, 0x98, 0xf4, 0xb5, 0x29}},
        // Worked by hand: seed 0, so x = 0x269EC3 and the first byte is 0x26.
        {"", {0x26, 0x27, 0xf6, 0x85, 0x97}},
    };
    for (const Case &c : cases) {
        // Derivation is checked directly and again through setKeyWithString, which must store the
        // same five bytes.
        const auto derived = WepPassphrase::derive40(QByteArray(c.passphrase));
        EXPECT_EQ(Bytes(derived.begin(), derived.end()), c.key) << c.passphrase;

        WEPKey key;
        ASSERT_TRUE(key.setKeyWithString(QString::fromLatin1(c.passphrase), WepKeyLenApplePassword));
        EXPECT_EQ(key.key(), c.key) << c.passphrase;
        EXPECT_EQ(key.keyAsString(), QString::fromLatin1(c.passphrase));  // the password, not the bytes
        EXPECT_EQ(key.applePassword(), QString::fromLatin1(c.passphrase));
    }
    // Longer than the entry field's 30 characters: still accepted.
    WEPKey key;
    // A 100-character password still yields exactly the five key bytes.
    EXPECT_TRUE(key.setKeyWithString(QString(100, QLatin1Char('p')), WepKeyLenApplePassword));
    EXPECT_EQ(key.key().size(), 5u);
}

TEST(WEPKey, PasswordSurvivesLaterEntryAndArchive)
{
    WEPKey key;
    // The password is kept apart from the bytes. A later hex entry replaces the bytes and the type
    // but leaves applePassword as it was, and the archive carries all three.
    ASSERT_TRUE(key.setKeyWithString("foobar", WepKeyLenApplePassword));
    ASSERT_TRUE(key.setKeyWithString("0102030405", WepKeyLenHex40));
    EXPECT_EQ(key.applePassword(), "foobar");
    EXPECT_EQ(key.keyAsString(), "0102030405");

    auto back = roundTrip(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->displayType(), WepKeyLenHex40);
    EXPECT_EQ(back->key(), key.key());
    EXPECT_EQ(back->applePassword(), "foobar");
}

TEST(WEPKey, UnknownTypeKeepsNoBytes)
{
    WEPKey key;
    // A type outside the named ones accepts the 10 characters its fallback length asks for, yet
    // stores no bytes, so keyAsString is empty. The raw type number still survives the archive.
    ASSERT_TRUE(key.setKeyWithString("0123456789", static_cast<WepKeyDisplayType>(7)));
    EXPECT_EQ(key.displayType(), 7);
    EXPECT_TRUE(key.key().empty());
    EXPECT_EQ(key.keyAsString(), "");
    auto back = roundTrip(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->displayType(), 7);
}

}  // namespace
