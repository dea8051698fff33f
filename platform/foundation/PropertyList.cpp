/*
 * Converts property-list bytes or files into Qt values. readFile opens the file, refuses it when
 * larger than maxBytes and hands its contents to fromBytes. fromBytes first runs the PlistGuard
 * nesting check, then lets libplist parse the bytes and passes the root to toVariant. toVariant
 * walks the libplist tree recursively and copies each node into a QVariant; any node it cannot
 * convert leaves the whole result empty.
 */
#include "velto/PropertyList.h"

#include "PlistGuard.h"
#include "PlistPtr.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <limits>

namespace velto {

namespace {

// Deep enough for any information file or strings table; stops a crafted
// file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Depth counts the containers above a node, with the root at 0; a null node, or one more than
// kMaxDepth levels down, yields nothing.
std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 unsigned bits; negative values
        // are stored in two's complement.
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Values above the signed range come back negative, so a stored -1 (all bits set) reads as
        // -1 again.
        return QVariant(static_cast<qlonglong>(u));
    }
    case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return QVariant(r);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char *s = nullptr;
        plist_get_string_val(node, &s);
        const MallocPtr<char> owned(s);
        // A node without a string gives an empty text rather than failing.
        return QVariant(QString::fromUtf8(s ? s : ""));
    }
    case PLIST_DATA: {
        char *data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        const MallocPtr<char> owned(data);
        // Longer data fails the whole conversion; the buffer is still freed by owned on this
        // return.
        if (length > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return QVariant(QByteArray(data, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        // Seconds since 2001-01-01 00:00:00 UTC.
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        // Microseconds are truncated to milliseconds: sec 10 with usec 1500 gives 10.001 s after
        // the epoch.
        return QVariant(epoch.addMSecs(qint64(sec) * 1000 + usec / 1000));
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return QVariant(static_cast<qlonglong>(u));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = toVariant(plist_array_get_item(node, i), depth + 1);
            // One element that cannot be converted fails the list and, through every caller, the
            // whole property list.
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        const MallocPtr<void> ownedIter(it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            const MallocPtr<char> ownedKey(key);
            // A null key or value marks the end; ownedKey still frees the key from that last call.
            if (!key || !value)
                break;
            auto item = toVariant(value, depth + 1);
            if (!item)
                return std::nullopt;
            // A duplicate key replaces the earlier value, so the last one wins.
            map.insert(QString::fromUtf8(key), *item);
        }
        return QVariant(map);
    }
    case PLIST_NONE:
        break;
    }
    // PLIST_NONE and any type not listed here yield nothing.
    return std::nullopt;
}

}  // namespace

std::optional<QVariant> PropertyList::fromBytes(const QByteArray &bytes, Formats formats)
{
    // libplist takes a 32-bit length, so larger input is refused before any parsing, and so is
    // empty input.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    const auto length = static_cast<uint32_t>(bytes.size());
    // libplist parses binary containers and frees every tree recursively, so
    // a file nested thousands deep would exhaust the stack before toVariant
    // refuses it. Check the nesting first, as deep as toVariant accepts; the
    // tree's size is left to the file size limit.
    constexpr int kMaxContainerDepth = kMaxDepth + 1;
    // Only XmlOrBinary input that libplist recognises as binary gets the binary walk; all other
    // input is checked as XML.
    const bool binary = formats == Formats::XmlOrBinary && plist_is_binary(bytes.constData(), length);
    PlistGuard::BinaryLimits limits;
    // A root array with 64 arrays nested inside it puts the innermost array at toVariant depth 64,
    // which is still accepted when it is empty; that makes 65 levels.
    limits.maxDepth = kMaxContainerDepth;
    limits.maxNodes = std::numeric_limits<uint32_t>::max();
    limits.maxPayload = std::numeric_limits<uint32_t>::max();
    const bool withinLimits = binary
        ? PlistGuard::binaryWithinLimits(reinterpret_cast<const unsigned char *>(bytes.constData()), length, limits)
        : PlistGuard::xmlWithinLimits(bytes.constData(), length, kMaxContainerDepth);
    if (!withinLimits)
        return std::nullopt;

    // If parsing leaves root null, toVariant returns nothing for it.
    plist_t root = nullptr;
    if (formats == Formats::XmlOnly)
        plist_from_xml(bytes.constData(), length, &root);
    else
        plist_from_memory(bytes.constData(), length, &root);
    // owned frees the tree on return, after toVariant has copied every value out of it.
    const PlistPtr owned(root);
    return toVariant(root, 0);
}

std::optional<QVariant> PropertyList::readFile(const QString &path, QString *error, qint64 maxBytes, Formats formats)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never read into memory; when
    // error is null, the empty result is the only sign of failure.
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("%1: too large for a property list (%2 bytes)").arg(path).arg(file.size());
        return std::nullopt;
    }
    // fromBytes gives no reason, so every parse or guard failure gets the same message.
    auto value = fromBytes(file.readAll(), formats);
    if (!value && error)
        *error = QStringLiteral("%1: not a property list").arg(path);
    return value;
}

}  // namespace velto
