/*
 * Exercises the keyed archive coder end to end: KeyedArchiver writes a list of KeyedArchivable
 * objects as a binary or XML property list, and KeyedUnarchiver reads it back into typed objects.
 * Item carries one field of each value kind and is the class that every decode here asks for.
 * decode wraps opening and decoding, and turns a failed coder into nullopt. The XML helpers
 * assemble archives by hand, with object 0 as the null marker and references written as CF$UID
 * dictionaries, so that malformed and oversharing inputs can be fed in. The binary helpers write
 * raw property list bytes for nesting and cycle cases, and PlistBuilder builds the expansion
 * cases.
 */
#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"

#include "PlistBuilder.h"

#include <gtest/gtest.h>

#include <QString>

#include <plist/plist.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using velto::KeyedArchivable;
using velto::KeyedArchiver;
using velto::KeyedUnarchiver;
using velto::test::PlistBuilder;

namespace {

// A small record with every value kind the archive offers.
struct Item final : KeyedArchivable {
    QString label;
    int32_t count = 0;
    std::optional<std::vector<int32_t>> numbers;
    std::optional<std::vector<std::shared_ptr<Item>>> children;

    Item() = default;
    explicit Item(KeyedUnarchiver &c)
    {
        // Values are looked up by key name, so reading order need not match writing order. A
        // missing key leaves the zero or none value the decoder returns.
        label = c.decodeStringForKey("label");
        count = c.decodeIntForKey("count");
        numbers = c.decodeNumberListForKey("numbers");
        // Each child's stored class name must match "Item" or the decode fails.
        children = c.decodeObjectListForKey<Item>("children", "Item");
    }
    QString archiveClassName() const override { return "Item"; }
    void encodeWithCoder(KeyedArchiver &c) const override
    {
        c.encodeString(label, "label");
        c.encodeInt(count, "count");
        // An absent optional is passed as null, and it reads back as none rather than as an empty
        // list.
        c.encodeNumberList(numbers ? &*numbers : nullptr, "numbers");
        // The archiver takes raw pointers, so the shared_ptr children are only lent for the call.
        std::vector<const KeyedArchivable *> kids;
        if (children)
            for (const auto &k : *children)
                kids.push_back(k.get());
        c.encodeObjectList(children ? &kids : nullptr, "children");
    }
};

// failed is left untouched when the data cannot be opened at all. It is set only once a coder
// exists.
std::optional<std::vector<std::shared_ptr<Item>>> decode(const QByteArray &data, bool *failed = nullptr)
{
    auto coder = KeyedUnarchiver::fromData(data);
    if (!coder)
        return std::nullopt;
    auto list = coder->decodeRootObjectList<Item>("Item");
    if (failed)
        *failed = coder->failed();
    if (coder->failed())
        return std::nullopt;
    return list;
}

QByteArray xmlArchive(const std::string &objects,
                      const std::string &root = "<dict><key>CF$UID</key><integer>1</integer></dict>")
{
    const std::string s = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>$archiver</key><string>NSKeyedArchiver</string>
<key>$version</key><integer>100000</integer>
<key>$top</key><dict><key>root</key>)" +
        root + R"(</dict>
<key>$objects</key><array><string>$null</string>)" +
        objects + R"(</array>
</dict></plist>)";
    return QByteArray::fromStdString(s);
}

std::string uid(int n)
{
    // Builds a reference inside the archive: a CF$UID dictionary holding an object index.
    return "<dict><key>CF$UID</key><integer>" + std::to_string(n) + "</integer></dict>";
}

const std::string kArrayClass = "<dict><key>$classname</key><string>NSMutableArray</string><key>$classes</key><array>"
                                "<string>NSMutableArray</string><string>NSArray</string><string>NSObject</string>"
                                "</array></dict>";
const std::string kItemClass = "<dict><key>$classname</key><string>Item</string><key>$classes</key><array>"
                               "<string>Item</string><string>NSObject</string></array></dict>";

// Objects 1.. of an archive whose root (1) is an array of one Item (3).
std::string oneItem(const std::string &itemBody)
{
    // Lays out object 1 as the array referring to 3, object 2 as its class, object 3 as the Item
    // holding itemBody with class 4, and object 4 as the Item class. Objects that callers append
    // therefore start at 5.
    return "<dict><key>NS.objects</key><array>" + uid(3) + "</array><key>$class</key>" + uid(2) + "</dict>" +
        kArrayClass + "<dict>" + itemBody + "<key>$class</key>" + uid(4) + "</dict>" + kItemClass;
}

TEST(KeyedArchive, RoundTripKeepsValuesAndSharing)
{
    auto shared = std::make_shared<Item>();
    shared->label = "shared";
    auto a = std::make_shared<Item>();
    a->label = QString::fromUtf8("Größe \xF0\x9F\x93\xB6");  // non-ASCII survives
    a->count = -7;
    a->numbers = std::vector<int32_t>{1, -1, INT32_MIN, INT32_MAX, 0};
    a->children = std::vector<std::shared_ptr<Item>>{shared, shared};
    auto b = std::make_shared<Item>();
    b->label = QString("");  // empty text, not "no object"
    b->children = std::vector<std::shared_ptr<Item>>{shared};

    // Both formats must decode alike. Sharing is checked by pointer equality, so the unarchiver
    // must hand out one shared_ptr per archived object.
    for (auto format : {KeyedArchiver::Format::Binary, KeyedArchiver::Format::Xml}) {
        const QByteArray data = KeyedArchiver::archivedDataWithRootList({a.get(), b.get()}, format);
        auto list = decode(data);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 2u);
        const Item &ra = *(*list)[0];
        const Item &rb = *(*list)[1];
        EXPECT_EQ(ra.label, a->label);
        EXPECT_EQ(ra.count, -7);
        EXPECT_EQ(ra.numbers, a->numbers);
        ASSERT_TRUE(ra.children && rb.children);
        ASSERT_EQ(ra.children->size(), 2u);
        // One object written once is one object read back.
        EXPECT_EQ((*ra.children)[0], (*ra.children)[1]);
        EXPECT_EQ((*ra.children)[0], (*rb.children)[0]);
        EXPECT_EQ((*ra.children)[0]->label, "shared");
        EXPECT_FALSE(rb.label.isNull());
        EXPECT_TRUE(rb.label.isEmpty());
        EXPECT_FALSE(rb.numbers);  // "no object" stays none
        EXPECT_TRUE((*ra.children)[0]->label == "shared" && !(*ra.children)[0]->children);
    }
}

TEST(KeyedArchive, BinaryFormHasTheArchiveStructure)
{
    Item item;
    item.label = "x";
    const QByteArray data = KeyedArchiver::archivedDataWithRootList({&item});
    // Binary is the default format, recognised by its bplist00 start. The XML form is searched for
    // the header keys and for the array class that the root list is written as.
    ASSERT_TRUE(data.startsWith("bplist00"));
    const QByteArray xml = KeyedArchiver::archivedDataWithRootList({&item}, KeyedArchiver::Format::Xml);
    for (const char *part :
         {"<key>$archiver</key>", "<string>NSKeyedArchiver</string>", "<key>$version</key>",
          "<integer>100000</integer>", "<key>$top</key>", "<key>root</key>", "<key>$objects</key>",
          "<string>$null</string>", "<string>NSMutableArray</string>", "<key>$classes</key>", "<key>NS.objects</key>"})
        EXPECT_TRUE(xml.contains(part)) << part;
}

// A record whose keys come from one buffer rewritten between calls, and
// which encodes one key twice.
struct BufferKeys final : KeyedArchivable {
    QString archiveClassName() const override { return "Item"; }
    void encodeWithCoder(KeyedArchiver &c) const override
    {
        // One buffer is rewritten between calls, so the archiver must copy each key's text rather
        // than keep the pointer.
        char key[16];
        std::strcpy(key, "count");
        c.encodeInt(1, key);
        std::strcpy(key, "label");
        c.encodeString("first", key);
        std::strcpy(key, "count");
        c.encodeInt(2, key);
    }
};

TEST(KeyedArchive, KeysAreTakenByTextAndALaterValueReplacesAnEarlierOne)
{
    BufferKeys item;
    for (auto format : {KeyedArchiver::Format::Binary, KeyedArchiver::Format::Xml}) {
        const QByteArray data = KeyedArchiver::archivedDataWithRootList({&item}, format);
        auto list = decode(data);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        // label reading "first" shows that the later rewrite of the buffer to "count" did not
        // rename the label key.
        EXPECT_EQ((*list)[0]->label, "first");
        EXPECT_EQ((*list)[0]->count, 2);
    }
    const QByteArray xml = KeyedArchiver::archivedDataWithRootList({&item}, KeyedArchiver::Format::Xml);
    EXPECT_EQ(xml.count("<key>count</key>"), 1);
    // The replaced value stays where the key was first written.
    EXPECT_LT(xml.indexOf("<key>count</key>"), xml.indexOf("<key>label</key>"));
}

TEST(KeyedArchive, ArchiveNeedingWideReferencesRoundTrips)
{
    // Over 65536 distinct numbers: references and offsets need more than
    // two bytes (libplist's writer takes three).
    Item item;
    item.numbers.emplace();
    for (int32_t i = 0; i < 70000; ++i)
        item.numbers->push_back(i % 2 ? -i * 30000 : i * 30000);
    const QByteArray data = KeyedArchiver::archivedDataWithRootList({&item});
    ASSERT_GT(data.size(), 32);
    // The last 32 bytes are the binary property list trailer. Bytes 6 and 7 hold the offset size
    // and the reference size.
    const char *trailer = data.constData() + data.size() - 32;
    EXPECT_EQ(trailer[6], 3);  // offset size
    EXPECT_EQ(trailer[7], 3);  // reference size

    plist_t tree = nullptr;
    // libplist reads the data independently, confirming that the writer produced a readable binary
    // property list.
    plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &tree);
    ASSERT_TRUE(tree);
    plist_t objects = plist_dict_get_item(tree, "$objects");
    ASSERT_TRUE(objects);
    EXPECT_GT(plist_array_get_size(objects), 70000u);
    plist_free(tree);

    auto list = decode(data);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->numbers, item.numbers);
}

TEST(KeyedArchive, MissingKeysReadAsZeroOrNone)
{
    // An empty body gives an Item with only its class, so every field comes from a missing key.
    // The label is null rather than empty, the count is zero and both lists are none.
    auto list = decode(xmlArchive(oneItem("")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_TRUE((*list)[0]->label.isNull());
    EXPECT_EQ((*list)[0]->count, 0);
    EXPECT_FALSE((*list)[0]->numbers);
    EXPECT_FALSE((*list)[0]->children);
}

TEST(KeyedArchive, AcceptsMutableStringAndBooleanNumbers)
{
    // count holds a boolean, and label refers to object 5, a mutable string whose text sits under
    // NS.string with its class at object 6.
    const std::string body = "<key>label</key>" + uid(5) + "<key>count</key><true/>";
    const std::string mutableString = "<dict><key>NS.string</key><string>boxed</string><key>$class</key>" + uid(6) +
        "</dict><dict><key>$classname</key><string>NSMutableString</string></dict>";
    auto list = decode(xmlArchive(oneItem(body) + mutableString));
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0]->label, "boxed");
    // A boolean true reads as 1 through decodeIntForKey.
    EXPECT_EQ((*list)[0]->count, 1);
}

TEST(KeyedArchive, RejectsWhatIsNotSuchAnArchive)
{
    std::string otherClass = oneItem("");
    const std::string itemName = "<key>$classname</key><string>Item</string>";
    // Renames the Item class so the element no longer matches the class name that decode asks for.
    otherClass.replace(otherClass.find(itemName), itemName.size(), "<key>$classname</key><string>Other</string>");
    struct Case {
        const char *why;
        QByteArray data;
    };
    // Object 3 is the Item, not an array, so a root of uid(3) fails. uid(1) under numbers points
    // at the root array, whose element is a reference, not a number. The last case adds object 5,
    // an array holding object 3, so the Item contains itself through its children.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"random bytes", QByteArray("\x01\x02garbage\xff", 11)},
        {"truncated binary", KeyedArchiver::archivedDataWithRootList({}).left(20)},
        {"plist but no $objects", QByteArray("<plist version=\"1.0\"><dict><key>$top</key><dict/></dict></plist>")},
        {"root not a reference", xmlArchive(oneItem(""), "<string>root</string>")},
        {"root is no object", xmlArchive(oneItem(""), uid(0))},
        {"root not an array", xmlArchive(oneItem(""), uid(3))},
        {"root reference out of range", xmlArchive(oneItem(""), uid(99))},
        {"element of another class", xmlArchive(otherClass)},
        {"number where a text belongs", xmlArchive(oneItem("<key>label</key><integer>5</integer>"))},
        {"text where a number belongs", xmlArchive(oneItem("<key>count</key><string>5</string>"))},
        {"list of texts as numbers", xmlArchive(oneItem("<key>numbers</key>" + uid(1)))},
        {"reference out of range", xmlArchive(oneItem("<key>label</key>" + uid(1000)))},
        {"item holding itself",
         xmlArchive(oneItem("<key>children</key>" + uid(5)) + "<dict><key>NS.objects</key><array>" + uid(3) +
                    "</array><key>$class</key>" + uid(2) + "</dict>")},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(decode(c.data)) << c.why;
    }
}

// A binary property list of `depth` arrays, each holding the next one.
QByteArray nestedBinaryPlist(uint32_t depth)
{
    QByteArray b("bplist00");
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < depth; ++i) {
        // Object i's offset is recorded before it is written. Every array but the last is a
        // one-element array (0xA1) whose 4-byte big-endian reference names object i+1, and the
        // last is empty (0xA0).
        offsets.push_back(static_cast<uint32_t>(b.size()));
        if (i + 1 < depth) {
            b.append(char(0xA1));
            const uint32_t ref = i + 1;
            for (int k = 3; k >= 0; --k)
                b.append(char((ref >> (8 * k)) & 0xFF));
        } else {
            b.append(char(0xA0));
        }
    }
    // The offset table follows the objects, with one 4-byte entry per object.
    const uint64_t table = static_cast<uint64_t>(b.size());
    for (uint32_t o : offsets)
        for (int k = 3; k >= 0; --k)
            b.append(char((o >> (8 * k)) & 0xFF));
    // Bytes 8 to 15 hold the object count and bytes 24 to 31 the table offset, big-endian. The top
    // object is left as 0, the outermost array.
    char trailer[32] = {};
    trailer[6] = 4;  // offset size
    trailer[7] = 4;  // reference size
    for (int k = 0; k < 8; ++k) {
        trailer[8 + k] = char((uint64_t{depth} >> (8 * (7 - k))) & 0xFF);
        trailer[24 + k] = char((table >> (8 * (7 - k))) & 0xFF);
    }
    b.append(trailer, 32);
    return b;
}

TEST(KeyedArchive, HostileNestingIsRefusedWithoutExhaustingTheStack)
{
    // libplist parses binary containers recursively; this would overflow.
    EXPECT_EQ(KeyedUnarchiver::fromData(nestedBinaryPlist(200000)), nullptr);
    // Shallow nesting of the same shape passes the guard (but is no archive).
    EXPECT_EQ(KeyedUnarchiver::fromData(nestedBinaryPlist(10)), nullptr);

    // XML nesting just as deep must be refused as well.
    std::string deepXml = "<plist version=\"1.0\">";
    for (int i = 0; i < 200000; ++i)
        deepXml += "<array>";
    for (int i = 0; i < 200000; ++i)
        deepXml += "</array>";
    deepXml += "</plist>";
    EXPECT_EQ(KeyedUnarchiver::fromData(QByteArray::fromStdString(deepXml)), nullptr);
}

TEST(KeyedArchive, BinaryCycleIsRefused)
{
    // One array holding itself.
    QByteArray b("bplist00");
    // Object 0 is a one-element array whose one-byte reference names object 0 itself. The offset
    // table is the single byte 8, located at offset 10.
    b.append(char(0xA1));
    b.append(char(0));
    b.append(char(8));  // offset table: object 0 at 8
    char trailer[32] = {};
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;  // one object
    trailer[31] = 10;  // table offset
    b.append(trailer, 32);
    EXPECT_EQ(KeyedUnarchiver::fromData(b), nullptr);
}

// Arrays nested `levels` deep, each holding the next one twice: libplist
// builds 2^levels copies of the innermost.
PlistBuilder::Ref sharedNest(PlistBuilder &b, int levels)
{
    PlistBuilder::Ref inner = b.array({});
    for (int i = 0; i < levels; ++i)
        inner = b.array({inner, inner});
    return inner;
}

// libplist builds a separate node, and copies a text, for every reference
// to an object, so sharing makes a small file a huge tree; our archives
// never share that way.
TEST(KeyedArchive, BinaryArchivesThatExpandFarBeyondTheirSizeAreRefused)
{
    struct Case {
        const char *why;
        int nestLevels;  // arrays holding the next one twice
        size_t textRefs;  // references to one 64 KiB text
        size_t recordRefs;  // references to one record in the root list
        bool accepted;
    };
    // keyedArchive builds a root list of recordRefs references to one record, plus the extra
    // objects. The first case is small enough to be accepted, while 2^16 nested copies, a thousand
    // 64 KiB texts or 140000 root entries are each refused.
    const Case cases[] = {
        {"a little sharing", 4, 2, 1000, true},
        {"nested arrays each holding the next twice", 16, 0, 1, false},
        {"a long text referenced a thousand times", 0, 1000, 1, false},
        {"a root list longer than any archive holds", 0, 0, 140000, false},
    };
    for (const Case &c : cases) {
        PlistBuilder b;
        std::vector<PlistBuilder::Ref> extra;
        if (c.nestLevels > 0)
            extra.push_back(sharedNest(b, c.nestLevels));
        if (c.textRefs > 0)
            extra.push_back(b.repeated(b.text(std::string(64 * 1024, 'x')), c.textRefs));
        const auto list = decode(b.keyedArchive("Item", c.recordRefs, extra));
        EXPECT_EQ(list.has_value(), c.accepted) << c.why;
        if (list) {
            EXPECT_EQ(list->size(), c.recordRefs) << c.why;
        }
    }
}

// An archive of `items` records that all refer, under `key`, to one object
// (3), given as XML.
QByteArray itemsSharing(int items, const std::string &key, const std::string &shared)
{
    std::string refs;
    for (int i = 0; i < items; ++i)
        refs += uid(5 + i);
    // Lays out object 1 as the root array referring to records 5 onward, object 2 as its class,
    // object 3 as the shared object and object 4 as the Item class, then one record per item from
    // object 5.
    std::string objects = "<dict><key>NS.objects</key><array>" + refs + "</array><key>$class</key>" + uid(2) +
        "</dict>" + kArrayClass + shared + kItemClass;
    for (int i = 0; i < items; ++i)
        objects += "<dict><key>" + key + "</key>" + uid(3) + "<key>$class</key>" + uid(4) + "</dict>";
    return xmlArchive(objects);
}

// The archive's own references are not expanded by libplist, but each
// record that refers to a list or text decodes its own copy.
TEST(KeyedArchive, ObjectsSharedByManyRecordsDecodeWithinABudget)
{
    std::string numbers;
    for (int i = 0; i < 10000; ++i)
        numbers += "<integer>7</integer>";
    const std::string numberList =
        "<dict><key>NS.objects</key><array>" + numbers + "</array><key>$class</key>" + uid(2) + "</dict>";
    const std::string text = "<string>" + std::string(20000, 'x') + "</string>";
    struct Case {
        const char *why;
        int items;
        const char *key;
        const std::string &shared;
        bool accepted;
    };
    // Three records stay within the decode budget. Two thousand records, each decoding its own
    // copy of a 10000-number list or a 20000-character text, do not, even though the file holds
    // the shared object only once.
    const Case cases[] = {
        {"a few records sharing a long number list", 3, "numbers", numberList, true},
        {"thousands of records sharing a long number list", 2000, "numbers", numberList, false},
        {"a few records sharing a long text", 3, "label", text, true},
        {"thousands of records sharing a long text", 2000, "label", text, false},
    };
    for (const Case &c : cases) {
        const auto list = decode(itemsSharing(c.items, c.key, c.shared));
        EXPECT_EQ(list.has_value(), c.accepted) << c.why;
        if (list) {
            ASSERT_EQ(list->size(), static_cast<size_t>(c.items)) << c.why;
            const Item &last = *list->back();
            // Whichever field is set shows which kind of shared object the case used.
            if (last.numbers) {
                EXPECT_EQ(last.numbers->size(), 10000u) << c.why;
            } else {
                EXPECT_EQ(last.label.size(), 20000) << c.why;
            }
        }
    }
}

TEST(KeyedArchive, OversizedDataIsRefused)
{
    Item item;
    // A label of kMaxArchiveSize characters plus the archive structure pushes the encoded data
    // past the limit.
    item.label = QString(KeyedUnarchiver::kMaxArchiveSize, QLatin1Char('a'));
    const QByteArray data = KeyedArchiver::archivedDataWithRootList({&item});
    EXPECT_GT(data.size(), KeyedUnarchiver::kMaxArchiveSize);
    // fromData returns null for data over kMaxArchiveSize even though it is a well-formed archive.
    EXPECT_EQ(KeyedUnarchiver::fromData(data), nullptr);
}

}  // namespace
