/*
 * Checks that PropertyList reads XML and binary property lists into QVariant values of fixed
 * types, that the XmlOnly format refuses the binary form, that malformed or too deeply nested
 * input reads as an empty result, and that readFile reports why it read nothing. Binary inputs
 * come from libplist converting the same XML (toBinary), or from bytes assembled by hand
 * (nestedBinary) for nesting deeper than libplist is given to build. Inputs live in memory or in a
 * per-test temporary folder, so the tests share no state.
 */
#include "velto/PropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using velto::PropertyList;

namespace {

// Wraps a bare value in the XML declaration and plist element; e.g. "<string>v</string>" becomes a
// complete document whose root is that string.
QByteArray xmlPlist(const std::string &body)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
                                     "</plist>");
}

// The same property list in libplist's binary form.
QByteArray toBinary(const QByteArray &xml)
{
    plist_t root = nullptr;
    // When libplist cannot parse the XML, root stays null and an empty array comes back, which the
    // callers' startsWith("bplist") assertions then reject.
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        return {};
    char *bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    // A null buffer yields an empty array instead of reading length bytes from null.
    QByteArray bytes(bin, bin ? static_cast<qsizetype>(length) : 0);
    plist_to_bin_free(bin);
    return bytes;
}

// Emits the low `bytes` bytes of v, most significant first; e.g. bigEndian(258, 4) gives 00 00 01
// 02, the byte order of the hand-built offset table and trailer.
QByteArray bigEndian(uint64_t v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// Produces depth empty arrays, each inside the previous one; e.g. nested(2) is
// "<array><array></array></array>".
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s;
}

TEST(PropertyList, EveryValueKindFromXmlAndBinary)
{
    const QByteArray xml = xmlPlist(R"(<dict>
<key>Flag</key><true/>
<key>Off</key><false/>
<key>Count</key><integer>42</integer>
<key>Below</key><integer>-3</integer>
<key>Ratio</key><real>0.25</real>
<key>Text</key><string>Grüße &amp; &lt;x&gt;</string>
<key>Empty</key><string></string>
<key>Bytes</key><data>AAEC/w==</data>
<key>When</key><date>2001-01-02T00:00:10Z</date>
<key>List</key><array><string>a</string><integer>2</integer><array/></array>
<key>Nested</key><dict><key>Inner</key><dict/></dict>
</dict>)");
    const QVariantMap expected{
        {"Flag", true},
        {"Off", false},
        {"Count", qlonglong(42)},
        {"Below", qlonglong(-3)},
        {"Ratio", 0.25},
        {"Text", QString::fromUtf8("Grüße & <x>")},
        {"Empty", QString("")},
        {"Bytes", QByteArray("\x00\x01\x02\xff", 4)},
        {"When", QDateTime(QDate(2001, 1, 2), QTime(0, 0, 10), QTimeZone::utc())},
        {"List", QVariantList{QString("a"), qlonglong(2), QVariantList{}}},
        {"Nested", QVariantMap{{"Inner", QVariantMap{}}}},
    };
    const QByteArray binary = toBinary(xml);
    // Checking the magic here makes a failed conversion fail at this point, not as a confusing
    // mismatch in the loop.
    ASSERT_TRUE(binary.startsWith("bplist"));
    for (const QByteArray &bytes : {xml, binary}) {
        SCOPED_TRACE(bytes.left(6).toStdString());
        // An empty result means the bytes were not read as a property list.
        const auto root = PropertyList::fromBytes(bytes);
        ASSERT_TRUE(root);
        ASSERT_EQ(root->typeId(), QMetaType::QVariantMap);
        const QVariantMap map = root->toMap();
        // Comparing the key lists first catches extra keys, which the loop over expected alone
        // would never visit.
        EXPECT_EQ(map.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Types are compared separately so integers must come back as qlonglong and text as
            // QString, not merely as a value that compares equal.
            EXPECT_EQ(map.value(it.key()).typeId(), it->typeId()) << it.key().toStdString();
            EXPECT_EQ(map.value(it.key()), *it) << it.key().toStdString();
        }
    }
}

TEST(PropertyList, XmlOnlyRefusesTheBinaryForm)
{
    const QByteArray xml = xmlPlist("<string>v</string>");
    const QByteArray binary = toBinary(xml);
    ASSERT_TRUE(binary.startsWith("bplist"));
    using F = PropertyList::Formats;
    EXPECT_EQ(PropertyList::fromBytes(xml, F::XmlOnly), QVariant(QString("v")));
    EXPECT_EQ(PropertyList::fromBytes(binary, F::XmlOrBinary), QVariant(QString("v")));
    // The same value that the default accepts in binary form is refused under XmlOnly.
    EXPECT_FALSE(PropertyList::fromBytes(binary, F::XmlOnly));
}

TEST(PropertyList, WhatIsNoPropertyListReadsAsNothing)
{
    const struct {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("just some text, long enough")},
        {"unclosed XML", xmlPlist("<dict><key>a</key>")},
        {"truncated binary", toBinary(xmlPlist("<array><string>abc</string></array>")).chopped(8)},
        {"nested deeper than 64", xmlPlist(nested(66))},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(PropertyList::fromBytes(c.bytes)) << c.why;
    // 64 levels are accepted while the 66 in the cases are refused.
    EXPECT_TRUE(PropertyList::fromBytes(xmlPlist(nested(64))));
}

// A binary property list of `depth` arrays, each holding the next one.
QByteArray nestedBinary(uint32_t depth)
{
    QByteArray b("bplist00");
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < depth; ++i) {
        offsets.push_back(static_cast<uint32_t>(b.size()));
        // Every object but the last carries a 4-byte reference to object i + 1; the last holds no
        // reference, which ends the chain.
        b.append(char(i + 1 < depth ? 0xA1 : 0xA0));
        if (i + 1 < depth)
            b.append(bigEndian(i + 1, 4));
    }
    // The offset table starts right after the objects; its position is written into the trailer.
    const auto table = static_cast<uint32_t>(b.size());
    for (uint32_t o : offsets)
        b.append(bigEndian(o, 4));
    // Six zero bytes precede the two size fields of the trailer.
    b.append(QByteArray(6, '\0'));
    b.append(char(4));  // offset size
    b.append(char(4));  // reference size
    // Object count, index 0 of the top object (the outermost array), and the position of the
    // offset table.
    b.append(bigEndian(depth, 8) + bigEndian(0, 8) + bigEndian(table, 8));
    return b;
}

// libplist builds and frees trees recursively: a file within the size
// limit can nest deep enough to exhaust the stack.
TEST(PropertyList, HostileNestingReadsAsNothingWithoutExhaustingTheStack)
{
    // Returning at all shows the depth is refused before any recursion deep enough to exhaust the
    // stack.
    EXPECT_FALSE(PropertyList::fromBytes(nestedBinary(300000)));
    EXPECT_FALSE(PropertyList::fromBytes(xmlPlist(nested(1000000))));
    EXPECT_FALSE(PropertyList::fromBytes(xmlPlist(nested(1000000)), PropertyList::Formats::XmlOnly));
    // The same shapes as deep as the reader accepts.
    EXPECT_EQ(PropertyList::fromBytes(nestedBinary(65)), PropertyList::fromBytes(xmlPlist(nested(65))));
    // 65 levels is the deepest accepted, and both forms give the same value; one more level is
    // refused.
    EXPECT_TRUE(PropertyList::fromBytes(nestedBinary(65)));
    EXPECT_FALSE(PropertyList::fromBytes(nestedBinary(66)));
}

TEST(PropertyList, ReadFileSaysWhyItReadNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = xmlPlist("<dict><key>k</key><string>v</string></dict>");
    const QString goodPath = dir.filePath("good.plist");
    const QString junkPath = dir.filePath("junk.plist");
    // One file holds a valid list and one holds bytes that are not a property list.
    for (const auto &[path, bytes] : {std::pair{goodPath, good}, std::pair{junkPath, QByteArray("junk junk junk")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QString error;
    const auto root = PropertyList::readFile(goodPath, &error);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->toMap().value("k"), QVariant(QString("v")));
    // A file of exactly the largest size is read.
    EXPECT_TRUE(PropertyList::readFile(goodPath, nullptr, good.size()));

    const struct {
        QString path;
        qint64 maxBytes;
        QString message;
    } failures[] = {
        {dir.filePath("missing.plist"), PropertyList::kDefaultMaxFileSize, "cannot read"},
        {dir.path(), PropertyList::kDefaultMaxFileSize, "cannot read"},
        {junkPath, PropertyList::kDefaultMaxFileSize, "not a property list"},
        {goodPath, good.size() - 1, QString("too large for a property list (%1 bytes)").arg(good.size())},
    };
    // Each failure message starts with the path and ": "; a missing file and a folder both say
    // "cannot read", junk says "not a property list", and a limit one byte below the file's size
    // names that size.
    for (const auto &f : failures) {
        error.clear();
        EXPECT_FALSE(PropertyList::readFile(f.path, &error, f.maxBytes)) << f.path.toStdString();
        EXPECT_TRUE(error.startsWith(f.path + ": ")) << error.toStdString();
        EXPECT_TRUE(error.contains(f.message)) << error.toStdString();
        // With no place for a message, the read must still fail.
        EXPECT_FALSE(PropertyList::readFile(f.path, nullptr, f.maxBytes));  // no message asked for
    }
}

}  // namespace
