#include "velto/KeyedUnarchiver.h"

#include "ArchiveFormat.h"
#include "PlistGuard.h"
#include "PlistPtr.h"

#include <QHash>
#include <QSet>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velto {

using namespace archive;

namespace {

// Deeper than any tree the suite writes (root list, record, key list, key,
// byte list); a hostile archive cannot make decoding recurse further.
constexpr int kMaxRecordDepth = 16;
// Container nesting accepted in a property list before parsing.
constexpr int kMaxPlistDepth = 64;

// libplist's binary reader builds a node (about 125 bytes) for every
// reference it follows and copies a text for every reference to it, so an
// object referenced a million times is built a million times. Our archives
// reference each container once and have one node per 3 to 6 bytes of file
// (a node is a 1 to 3 byte reference plus the object's own bytes), and about
// as many copied text bytes as file bytes. Half a node or four copied bytes
// per byte is beyond any of them: such a file repeats references to shared
// objects. Past 65535 objects libplist's writer takes 3 bytes a reference;
// our densest archives near kMaxArchiveSize (every record sharing one name
// and passphrase) have a node per 4.1 bytes, just within a quarter.
constexpr qsizetype kMaxPlistNodes = KeyedUnarchiver::kMaxArchiveSize / 4;
constexpr qsizetype kBytesPerPlistNode = 2;
constexpr qsizetype kMaxPlistPayloadPerByte = 4;

// Items in one list: more than any list of ours holds. A record takes over
// 100 bytes of an archive (thirteen key/value pairs), so no more than about
// 80,000 fit within kMaxArchiveSize; number lists hold a key's bytes or a
// few channels. A longer list repeats references to the same objects.
constexpr uint64_t kMaxListItems = 1 << 17;

// What decoding may produce in all, in bytes of list items and texts. The
// archive's own references (UIDs) share objects too, and libplist does not
// expand those: one number list or text referenced by every record is
// decoded once per record. Our archives decode to half to twice their size
// (twice when every record shares its name and every key one long
// passphrase); the floor leaves small files room for a few shared texts.
constexpr qsizetype kDecodeBudgetPerByte = 4;
constexpr qsizetype kDecodeBudgetFloor = 64 * 1024;
constexpr qsizetype kRecordRefCost = 16;  // a shared_ptr in the decoded list
constexpr qsizetype kNumberCost = sizeof(int32_t);
constexpr qsizetype kTextUnitCost = sizeof(char16_t);

bool isDict(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_DICT;
}

// The items of an array in order. libplist indexes parsed arrays by walking
// their items, so index access in a loop would be quadratic.
std::vector<plist_t> itemsOf(plist_t array)
{
    std::vector<plist_t> items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    const MallocPtr<void> ownedIter(it);
    if (!it)
        return items;
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    return items;
}
bool isArray(plist_t node)
{
    return node && plist_get_node_type(node) == PLIST_ARRAY;
}

// A UID, in binary form or as the XML form's {"CF$UID": n} dictionary.
bool uidOf(plist_t node, uint64_t &uid)
{
    if (!node)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_UID:
        plist_get_uid_val(node, &uid);
        return true;
    case PLIST_DICT: {
        if (plist_dict_get_size(node) != 1)
            return false;
        plist_t value = plist_dict_get_item(node, kXmlUid);
        if (!value || plist_get_node_type(value) != PLIST_UINT)
            return false;
        plist_get_uint_val(value, &uid);
        return true;
    }
    default:
        return false;
    }
}

QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString(QLatin1String(""));
    QString s = QString::fromUtf8(text, static_cast<qsizetype>(length));
    if (s.isNull())
        s = QString(QLatin1String(""));  // an empty text is a text, not "no object"
    return s;
}

// A number as the keyed archiver stores it; false for any other kind.
bool numberOf(plist_t node, int32_t &out)
{
    if (!node)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // 32-bit values were widened with their sign; keep the low 32 bits.
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = b ? 1 : 0;
        return true;
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        if (!std::isfinite(r) || r < INT32_MIN || r > INT32_MAX)
            return false;
        out = static_cast<int32_t>(r);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

struct KeyedUnarchiver::Impl {
    PlistPtr archive;
    std::vector<plist_t> objects;
    bool failed = false;
    // Dictionaries of the records being decoded, innermost last.
    std::vector<plist_t> current;
    QSet<uint64_t> inProgress;
    QHash<uint64_t, std::shared_ptr<void>> decoded;
    // Bytes decoding may still produce; see kDecodeBudgetPerByte.
    qsizetype budget = 0;

    QString text(plist_t node)
    {
        uint64_t length = 0;
        plist_get_string_ptr(node, &length);
        // UTF-8 has at least as many bytes as the text has UTF-16 units.
        if (!spend(length, kTextUnitCost))
            return {};
        return stringOf(node);
    }

    // The items of a list object's array, once their decoded size is taken
    // from the budget (none when the list is too long or the budget spent).
    std::optional<std::vector<plist_t>> listItems(plist_t listObject, qsizetype itemCost)
    {
        plist_t array = plist_dict_get_item(listObject, kArrayObjects);
        const uint64_t count = plist_array_get_size(array);
        if (count > kMaxListItems) {
            failed = true;
            return std::nullopt;
        }
        if (!spend(count, itemCost))
            return std::nullopt;
        return itemsOf(array);
    }

    // Takes `count` items of `cost` bytes from the budget, or marks failure.
    bool spend(uint64_t count, qsizetype cost)
    {
        if (count > static_cast<uint64_t>(budget / cost)) {
            failed = true;
            budget = 0;
            return false;
        }
        budget -= static_cast<qsizetype>(count) * cost;
        return true;
    }

    plist_t object(uint64_t uid)
    {
        if (uid >= objects.size()) {
            failed = true;
            return nullptr;
        }
        return objects[static_cast<size_t>(uid)];
    }

    plist_t valueForKey(const char *key) const
    {
        if (current.empty())
            return nullptr;
        return plist_dict_get_item(current.back(), key);
    }

    // The class name of a record or collection object, or null.
    const char *className(plist_t dict)
    {
        uint64_t uid = 0;
        if (!isDict(dict) || !uidOf(plist_dict_get_item(dict, kClass), uid))
            return nullptr;
        plist_t desc = object(uid);
        if (!isDict(desc))
            return nullptr;
        plist_t name = plist_dict_get_item(desc, kClassName);
        if (!name || plist_get_node_type(name) != PLIST_STRING)
            return nullptr;
        return plist_get_string_ptr(name, nullptr);
    }

    bool hasClass(plist_t dict, const char *expected)
    {
        const char *name = className(dict);
        return name && std::strcmp(name, expected) == 0;
    }

    bool isArrayObject(plist_t node)
    {
        return (hasClass(node, kMutableArray) || hasClass(node, kArray)) &&
            isArray(plist_dict_get_item(node, kArrayObjects));
    }

    // The object a key refers to: false when missing or "no object" (and
    // marks failure when the value is not a reference at all).
    bool referencedObject(plist_t value, plist_t &out)
    {
        if (!value)
            return false;
        uint64_t uid = 0;
        if (!uidOf(value, uid)) {
            failed = true;
            return false;
        }
        if (uid == 0)
            return false;
        out = object(uid);
        return out != nullptr;
    }

    std::shared_ptr<void> record(uint64_t uid, const char *expectedClass, Factory factory, KeyedUnarchiver &coder)
    {
        plist_t dict = object(uid);
        if (!dict || !hasClass(dict, expectedClass)) {
            failed = true;
            return nullptr;
        }
        auto it = decoded.constFind(uid);
        if (it != decoded.constEnd())
            return *it;
        if (inProgress.contains(uid) || static_cast<int>(current.size()) >= kMaxRecordDepth) {
            failed = true;
            return nullptr;
        }
        inProgress.insert(uid);
        current.push_back(dict);
        std::shared_ptr<void> result = factory(coder);
        current.pop_back();
        inProgress.remove(uid);
        decoded.insert(uid, result);
        return result;
    }
};

KeyedUnarchiver::KeyedUnarchiver(std::unique_ptr<Impl> impl) : m_d(std::move(impl))
{
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::fromData(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaxArchiveSize)
        return nullptr;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto size = static_cast<size_t>(data.size());
    PlistGuard::BinaryLimits limits;
    limits.maxDepth = kMaxPlistDepth;
    limits.maxNodes = static_cast<uint32_t>(std::min(kMaxPlistNodes, data.size() / kBytesPerPlistNode));
    limits.maxPayload = static_cast<uint32_t>(data.size() * kMaxPlistPayloadPerByte);
    const bool withinLimits = plist_is_binary(data.constData(), static_cast<uint32_t>(size))
        ? PlistGuard::binaryWithinLimits(bytes, size, limits)
        : PlistGuard::xmlWithinLimits(data.constData(), size, kMaxPlistDepth);
    if (!withinLimits)
        return nullptr;

    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(size), &root);
    PlistPtr archive(root);
    if (!isDict(root))
        return nullptr;
    plist_t objects = plist_dict_get_item(root, kObjects);
    plist_t top = plist_dict_get_item(root, kTop);
    if (!isArray(objects) || !isDict(top))
        return nullptr;
    plist_t archiver = plist_dict_get_item(root, kArchiver);
    if (archiver && plist_get_node_type(archiver) != PLIST_STRING)
        return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->archive = std::move(archive);
    impl->objects = itemsOf(objects);
    impl->current.push_back(top);  // the root is read as a key of "$top"
    impl->budget = kDecodeBudgetFloor + kDecodeBudgetPerByte * data.size();
    return std::unique_ptr<KeyedUnarchiver>(new KeyedUnarchiver(std::move(impl)));
}

bool KeyedUnarchiver::failed() const
{
    return m_d->failed;
}

bool KeyedUnarchiver::containsValueForKey(const char *key) const
{
    return m_d->valueForKey(key) != nullptr;
}

int32_t KeyedUnarchiver::decodeIntForKey(const char *key)
{
    plist_t value = m_d->valueForKey(key);
    if (!value)
        return 0;
    int32_t v = 0;
    if (!numberOf(value, v)) {
        m_d->failed = true;
        return 0;
    }
    return v;
}

int32_t KeyedUnarchiver::decodeInt32ForKey(const char *key)
{
    return decodeIntForKey(key);
}

QString KeyedUnarchiver::decodeStringForKey(const char *key)
{
    plist_t value = m_d->valueForKey(key);
    if (value && plist_get_node_type(value) == PLIST_STRING)
        return m_d->text(value);
    plist_t obj = nullptr;
    if (!m_d->referencedObject(value, obj))
        return {};
    if (plist_get_node_type(obj) == PLIST_STRING)
        return m_d->text(obj);
    // A mutable string is a record holding the text.
    if (isDict(obj)) {
        plist_t inner = plist_dict_get_item(obj, kStringValue);
        if (inner && plist_get_node_type(inner) == PLIST_STRING)
            return m_d->text(inner);
    }
    m_d->failed = true;
    return {};
}

std::optional<std::vector<int32_t>> KeyedUnarchiver::decodeNumberListForKey(const char *key)
{
    plist_t obj = nullptr;
    if (!m_d->referencedObject(m_d->valueForKey(key), obj))
        return std::nullopt;
    if (!m_d->isArrayObject(obj)) {
        m_d->failed = true;
        return std::nullopt;
    }
    const auto refs = m_d->listItems(obj, kNumberCost);
    if (!refs)
        return std::nullopt;
    std::vector<int32_t> list;
    list.reserve(refs->size());
    for (plist_t item : *refs) {
        uint64_t uid = 0;
        if (uidOf(item, uid))
            item = m_d->object(uid);
        int32_t v = 0;
        if (!numberOf(item, v)) {
            m_d->failed = true;
            return std::nullopt;
        }
        list.push_back(v);
    }
    return list;
}

std::optional<std::vector<std::shared_ptr<void>>>
KeyedUnarchiver::decodeObjectListImpl(const char *key, const QString &className, Factory factory)
{
    plist_t value = key ? m_d->valueForKey(key) : nullptr;
    if (!key) {
        // The root is read from "$top" whatever record is being decoded.
        value = plist_dict_get_item(m_d->current.front(), kRoot);
        if (!value) {
            m_d->failed = true;
            return std::nullopt;
        }
    }
    plist_t obj = nullptr;
    if (!m_d->referencedObject(value, obj))
        return std::nullopt;
    if (!m_d->isArrayObject(obj)) {
        m_d->failed = true;
        return std::nullopt;
    }
    const QByteArray expectedClass = className.toUtf8();
    const auto refs = m_d->listItems(obj, kRecordRefCost);
    if (!refs)
        return std::nullopt;
    std::vector<std::shared_ptr<void>> list;
    list.reserve(refs->size());
    for (plist_t item : *refs) {
        if (m_d->failed)
            break;
        uint64_t uid = 0;
        if (!uidOf(item, uid)) {
            m_d->failed = true;
            break;
        }
        list.push_back(m_d->record(uid, expectedClass.constData(), factory, *this));
    }
    if (m_d->failed)
        return std::nullopt;
    return list;
}

}  // namespace velto
